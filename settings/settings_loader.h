// Fills the property store once at start-up from the installation folder's
// Data\Properties.ini, the key tables, the loader's own fixed keys and the
// built-in values.
#pragma once

constexpr int PROPERTIES_LOADED = 0;
constexpr int PROPERTIES_NO_SETTINGS_FILE = 1;  // the settings file cannot be opened
constexpr int PROPERTIES_NO_INSTALL_DIR = 2;    // the installation folder is not known

// At most this many listing-service hosts are read from section "INET".
constexpr int kMaxServiceHosts = 100;

// 0 when the store is loaded (a second call does nothing), 1 or 2 on failure; after
// a failure the next call starts again.
int load_properties();

// The built-in default of the listing-service page of a host.
extern const char* const DEFAULT_SERVICE_HOST_PAGE;
