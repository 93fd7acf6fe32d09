// The host's control texts: "_DDI![code][player]" tells the screens that a
// network player came online (code 1) or went offline (2, 3). They travel as
// text messages; the host writes them itself, while every chat line a player
// sends reaches the others with its sender's name in front, so only the host
// can make a text that starts with the tag.
#pragma once
#include <cstdint>

inline constexpr const char* kControlTag = "_DDI!";

// True when the text is a control text: the tag, then two bracketed decimal
// numbers and nothing else. code and player are set only then.
bool parse_control_message(const char* text, int32_t& code, int32_t& player);
