#pragma once
#include "engine/Vector.h"
