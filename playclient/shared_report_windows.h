// The play client's report windows handed to the other screens through the
// shell's table (the game viewer shows them too); called at start-up.
#pragma once

void install_shared_report_windows();
