// The program's title, shown centred on row 1 of every screen it draws.
#pragma once

#include <string_view>

// 67 characters; 0xF0 is the CP437 "identical to" sign.
inline constexpr std::string_view kTitleText = "[Brindlemoor V0.12] By Kelvorandis for -=\xF0Marrowquist & Pellingo\xF0=-";
