// Keyboard state: live modifiers and whether a key is held now.
#pragma once

namespace plat {

// True while the key (a virtual-key code) is down. Shift, Ctrl and Alt are
// read live from the window system; other keys from the key events seen.
bool key_held(unsigned vk);
bool shift_held();
bool ctrl_held();
bool alt_held();

// Records a key going down or up (the layer's key handling calls this).
void note_key_state(unsigned vk, bool down);

}  // namespace plat
