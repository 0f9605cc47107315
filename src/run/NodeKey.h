#pragma once

#include "engine/NodeKey.h"

namespace run {

// The run and the windows name the engine's node key as their own.
using NodeKey = engine::NodeKey;

} // namespace run
