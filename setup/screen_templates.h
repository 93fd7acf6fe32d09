// Every screen's dialog templates registered at once, at the program's start,
// so that any dialog opens by its number whichever screen asks first.
#pragma once

void register_screen_dialog_templates();
