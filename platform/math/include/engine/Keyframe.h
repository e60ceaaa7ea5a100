#pragma once
#include "engine/AnimationCurve.h"
