// The program's private window messages. All go to the main window (posted or
// sent) or straight to the current screen's on_app_message. A heap payload
// belongs to the receiver, which frees it: events and event queues with delete,
// texts (dup_string copies) with delete[].
#pragma once

enum AppMessageId : unsigned {
  UM_TURN_START_EVENTS = 1525,       // lparam: the turn report event
  UM_GAME_EVENT = 1526,              // lparam: one event
  UM_TERRAIN_DB = 1527,              // lparam: the terrain database (the sender keeps it)
  UM_UNIT_DB = 1528,                 // lparam: the unit database (the sender keeps it)
  UM_CONTINUE_TURN = 1529,
  UM_COMMAND_SINK = 1530,            // lparam: SendCommandFunc
  UM_COMMAND_RESULT = 1531,          // lparam: result code
  UM_BUY_POINTS_REQUEST = 1532,      // lparam: request event
  UM_PLACEMENT_REQUEST = 1533,       // lparam: request event
  UM_CITY_SELECTION_REQUEST = 1534,  // lparam: request event
  UM_CONNECTION_LOST = 1535,
  UM_EVENT_QUEUE = 1536,             // lparam: EventQueue
  UM_HOST_CLOSED = 1537,
  UM_SEND_COMMAND_29 = 1538,
  UM_BACK_TO_MAIN_MENU = 1539,
  UM_MAIL_GAME = 1540,               // wparam: file path, lparam: subject (heap texts)
  UM_SHOW_HELP_TOPIC = 1574,         // lparam: topic
  UM_LISTING_DONE = 1624,
  UM_LISTING_ERROR = 1625,           // lparam: heap text
  UM_LISTING_GAME = 1626,            // lparam: heap text
  UM_PING_SOCKET_ERROR = 1674,
  UM_PING_SELECT_ERROR = 1675,
  UM_PING_CLOSE_ERROR = 1676,
  UM_PING_HOST_ERROR = 1677,
  UM_PING_TIMEOUT = 1678,
  UM_PING_REPLY = 1679,
  UM_PING_SEND_ERROR = 1680,
  UM_PING_RECEIVE_ERROR = 1681,
  UM_NETWORK_ACTIVITY = 1704,
  UM_ADVERTISING_OFF = 1724,
  UM_MINIMAP_CLICK = 1774,
  UM_SCREEN_SWITCHED = 1824,
  UM_PROCESS_UNITS = 1825,
  UM_END_TURN_PROMPT = 1826,
  UM_END_TURN_CANCELLED = 1827,
  UM_SCREEN_TEXT = 1828,             // lparam: heap text
  UM_UPDATE_PLAYER_RECORD = 1829,
  UM_ACCEPT_FAILED = 2024,
  UM_ACCEPTED = 2025,
  UM_ACCEPT_STOPPED = 2026,
  UM_CONNECT_FAILED = 2034,
  UM_CONNECTED = 2035,
  UM_PLAYER_DATA_COMPLETE = 2036,
  UM_SOCKET_ERROR = 2037,
  UM_CONDUIT_STARTED = 2074,
  UM_PROGRESS_CREATE = 2124,         // lparam: Cancel callback or 0
  UM_PROGRESS_SHOW = 2125,
  UM_PROGRESS_CLOSE = 2126,
  UM_PROGRESS_TITLE = 2127,
  UM_PROGRESS_LINE1 = 2128,
  UM_PROGRESS_LINE2 = 2129,
  UM_PROGRESS_POSITION = 2130,       // lparam: 0..1000

  // The shell's own, for services that workers ask of the UI thread (timers,
  // boxes and sounds are UI-thread calls).
  UM_PROGRESS_SHOW_SOON = 2131,
  UM_SERVICE_MESSAGE_BOX = 2132,     // wparam: title, lparam: text (heap texts)
  UM_PLAY_SOUND = 2133,              // wparam: sound number
};

// Timers of the main window that window_proc handles itself.
// TIMER_HELD_CLOSE looks, while a question is open, whether it was answered,
// and then hands on a close that came meanwhile.
enum : unsigned { TIMER_PROGRESS_SHOW = 1013, TIMER_TUTORIAL_OFFER = 1022, TIMER_HELD_CLOSE = 1030 };
