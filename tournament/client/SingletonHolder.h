#pragma once
// The client's long-lived objects use the engine's single-instance component base.

#include "platform/core/SingletonHolder.h"

namespace Tolvyn::Common {
using engine::SingletonHolder;
}  // namespace Tolvyn::Common
