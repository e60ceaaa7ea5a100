#pragma once
#include "engine/Color.h"
