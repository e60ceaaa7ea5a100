#pragma once
#include "engine/Geometry.h"
