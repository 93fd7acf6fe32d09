// What the program calls at start-up to offer the database editors: their
// dialog templates and the main menu's commands 198, 199 and 200.
#pragma once

void install_database_editors();
