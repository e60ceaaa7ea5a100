// Canvas graphics: the texture times the vertex colour, faded by UiFade.
#ifdef VERTEX
out vec2 v_Uv;
out vec4 v_Color;
void main() { gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0)); v_Uv = a_Uv; v_Color = a_Color; }
#else
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
uniform float u_UiFade;
void main() { vec4 c = texture(u_MainTex, v_Uv) * v_Color * u_Color; o_Color = vec4(c.rgb, c.a * (1.0 - u_UiFade)); }
#endif
