// Headers almost every file of the project needs; precompiled once per target to keep
// builds short on small machines. Include what you use anyway: this is only a speed-up.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/type_registry.h"
