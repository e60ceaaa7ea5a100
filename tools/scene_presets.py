"""The looks a level can take: fog presets (ambient light, fog colour and density, applied through the
scene's EnvironmentPreset and the FogSettings of its Environment object) and palette presets (colours
that PaletteTint picks from for props and scattered objects). Shared by the level tools; a level names
a preset by key, and the scene carries the values themselves, so a preset changed here changes the
levels only when they are written again."""

FOG = {
    # Clear midday over the water: a light blue haze far out.
    "day": {"ambient": [0.62, 0.66, 0.72, 1], "fog": [0.70, 0.80, 0.90, 1], "density": 0.006},
    # Low sun, warm light and a thicker haze.
    "morning": {"ambient": [0.70, 0.62, 0.55, 1], "fog": [0.95, 0.82, 0.68, 1], "density": 0.010},
    "dusk": {"ambient": [0.50, 0.40, 0.45, 1], "fog": [0.85, 0.50, 0.40, 1], "density": 0.012},
    "overcast": {"ambient": [0.55, 0.57, 0.60, 1], "fog": [0.62, 0.64, 0.66, 1], "density": 0.018},
    "night": {"ambient": [0.18, 0.20, 0.30, 1], "fog": [0.05, 0.06, 0.14, 1], "density": 0.020},
}

PALETTES = {
    "stone": [[0.46, 0.45, 0.42, 1], [0.55, 0.52, 0.47, 1], [0.38, 0.38, 0.37, 1], [0.62, 0.58, 0.50, 1]],
    "sand": [[0.86, 0.78, 0.60, 1], [0.80, 0.70, 0.52, 1], [0.90, 0.84, 0.70, 1]],
    "reeds": [[0.30, 0.50, 0.25, 1], [0.42, 0.55, 0.20, 1], [0.25, 0.42, 0.30, 1]],
    "wood": [[0.45, 0.32, 0.20, 1], [0.52, 0.38, 0.25, 1], [0.38, 0.27, 0.18, 1]],
}


class PresetError(Exception):
    pass


def fog(name):
    if name not in FOG:
        raise PresetError(f"unknown fog preset '{name}' (one of {', '.join(sorted(FOG))})")
    return FOG[name]


def palette(name):
    if name not in PALETTES:
        raise PresetError(f"unknown palette preset '{name}' (one of {', '.join(sorted(PALETTES))})")
    return PALETTES[name]


def environment_preset_fields(name):
    """The fields of an EnvironmentPreset component carrying a fog preset."""
    p = fog(name)
    return {"AmbientColor": p["ambient"], "FogColor": p["fog"], "FogDensity": p["density"]}
