// What every small report window of the play client answers alike: the
// dialog colours, its owner-drawn buttons, and Close, OK, Cancel and the
// close box hiding it (close_id 0: no Close button of its own).
#pragma once
#include "platform/gui/types.h"

// True when the message was answered; result then holds the answer.
bool report_window_answer(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp, int close_id,
                          plat::LResult& result);
// Owner-drawn buttons only.
bool owner_button_answer(plat::Hwnd d, unsigned msg, plat::LParam lp);
