// Built when the window back end is not: the program runs headless only.
#ifndef POURPAW_HAS_WINDOW
#include "app/back_end.h"

namespace pourpaw {
std::unique_ptr<BackEnd> MakeWindowBackEnd() { return nullptr; }
}  // namespace pourpaw
#endif
