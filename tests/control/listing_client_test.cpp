/*
 * Tests the client of a game listing service from the text of its requests to the messages it
 * posts for the answers. Pure functions, such as the form encoder, the tag reader and the answer
 * parser, are called directly. Advertising, scanning and refreshing run against fake services on
 * local ports, which record the exact bytes received and play back prepared answers. Requests run
 * in the background, so a test waits for the service to see a request, or for the scanner to be
 * idle, before it looks at the results. Hosts are known by their index in shared lists, which a
 * ServiceHosts object at the top of a test manages.
 */
#include "control/listing_client.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/control/fake_listing_service.h"

using listing_test::FakeService;
using listing_test::RecordingScreen;
using listing_test::ServiceHosts;
using listing_test::wait_until;

namespace {

// The client sends the terminating zero along with the text, so the service records one byte more
// than the visible request. It is added as a counted string because appending the literal "\0"
// would add nothing.
std::string with_nul(const std::string& text) { return text + std::string(1, '\0'); }

// Lines end in a bare newline without a carriage return. Content-Length counts the body alone, not
// the two newlines that follow it.
std::string advertise_text(const std::string& path, const std::string& body) {
  return "POST " + path +
         " HTTP/1.1\nHost: 127.0.0.1\nUser-Agent: Quorvale Server\nContent-Type: "
         "application/x-www-form-urlencoded\nContent-Length: " +
         std::to_string(body.size()) + "\n\n" + body + "\n\n";
}

}  // namespace

// ---- request texts

TEST(ListingFormEncoding, EncodesOnlySpacePercentAndPlus) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Ampersands, equals signs and bytes above 0x7f pass through unchanged; the input is treated as
  // bytes, not characters.
  const Case cases[] = {
      {"A Game", "A+Game"},
      {"100%", "100%25"},
      {"1+1", "1%2B1"},
      {"a&b=c", "a&b=c"},
      {"x&qrvl_s_port=1", "x&qrvl_s_port=1"},
      {"", ""},
      {" %+", "+%25%2B"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_form_value(c.text), c.encoded) << c.text;
  EXPECT_EQ(encode_form_value(nullptr), "");
}

TEST(ListingFormEncoding, ACutNeverSplitsAnEscape) {
  // The limit counts encoded characters. Two escapes take 6, and a third would need 9, so a limit
  // of 7 stops after the second while a limit of 9 holds all three.
  EXPECT_EQ(encode_form_value("%%%", 7), "%25%25");
  EXPECT_EQ(encode_form_value("%%%", 9), "%25%25%25");
  EXPECT_EQ(encode_form_value("a b", 2), "a+");
}

TEST(ListingRequests, LongTextsAreCutSoTheRequestFitsItsBuffer) {
  ServiceHosts hosts;
  // The host lists run in parallel: one push to each of them makes up the host with index 0.
  service_host_lists().hosts.push_back(std::string(5000, 'h'));
  service_host_lists().pages.push_back("");
  service_host_lists().ports.push_back(80);
  service_host_lists().host_locations.push_back(std::string(5000, 'p'));
  service_host_lists().user_count_locations.push_back("0");
  service_host_lists().count_locations.push_back("0");

  const std::string title(5000, '%');
  const std::string description(5000, '+');
  AdvertiseFields fields;
  // INT32_MIN has the longest decimal form of a 32-bit number, 11 characters with its sign, so the
  // number fields take up as much room as they can.
  fields.status = INT32_MIN;
  fields.players_needed = INT32_MIN;
  fields.players_in = INT32_MIN;
  fields.players_assigned = INT32_MIN;
  fields.new_game = INT32_MIN;
  fields.title = title.c_str();
  fields.description = description.c_str();
  const std::string body = build_advertise_body(fields, INT32_MAX, INT32_MIN);
  const std::string request = build_advertise_request(0, body);

  // The extra 1 is for the terminating zero, which has to fit into the buffer too.
  EXPECT_LT(request.size() + 1, kListingBufferSize);
  EXPECT_NE(request.find("Content-Length: " + std::to_string(body.size()) + "\n\n" + body + "\n\n"), std::string::npos);
  // Whole escapes only, then the next field.
  EXPECT_NE(body.find("%25&qrvl_s_vers=105&"), std::string::npos);
  // The description consists of plus signs only, so a cut inside an escape would leave %2 or %
  // before the next field name.
  EXPECT_NE(body.find("%2B&qrvl_s_port="), std::string::npos);
  EXPECT_EQ(request.find(std::string(1000, 'h')), std::string::npos);
}

TEST(ListingRequests, UnknownHostsGiveNoRequest) {
  ServiceHosts hosts;
  // No host is configured here, so index 0 is already past the end, just like -1 and 3. An empty
  // string is the sign that there is nothing to send.
  EXPECT_EQ(build_advertise_request(0, "x"), "");
  EXPECT_EQ(build_scan_request(-1), "");
  EXPECT_EQ(build_refresh_request(3, "1.2.3.4", 5), "");
}

// ---- advertising

TEST(ListingAdvertise, TheAdvertisementIsByteExactAndStartsTheOwnersTimer) {
  ServiceHosts hosts;
  FakeService service;
  const int32_t host = hosts.add(service.port());
  std::vector<bool> timer;
  set_advertise_timer_hook([&timer](bool run) { timer.push_back(run); });

  AdvertisingState state;
  state.host = host;
  state.port = 4321;
  state.accepting = true;
  state.players_needed = 3;
  state.players_in = 1;
  state.players_assigned = 2;
  state.new_game = 1;
  state.title = "My Game 100%+";
  state.description = "Come & play";
  state.password = "secret";
  ASSERT_EQ(start_advertising(state), AdvertiseStart::sent);
  ASSERT_TRUE(service.wait_for_requests(1));

  ASSERT_GE(server_id(), 0);
  // The id is taken from server_id() after the start because it is not a fixed value. The password
  // itself does not travel: a non-empty one only turns qrvl_need_pass to 1. Title and description
  // go through the form encoding, so "100%+" becomes "100%25%2B" while the ampersand stays.
  const std::string body =
      "qrvl_title=My+Game+100%25%2B&qrvl_s_vers=105&qrvl_s_stat=1&qrvl_s_id=" + std::to_string(server_id()) +
      "&qrvl_p_avail=3&qrvl_p_in=1&qrvl_p_assign=2&qrvl_desc=Come+&+play&qrvl_s_port=4321"
      "&qrvl_need_pass=1&qrvl_new_game=1";
  EXPECT_EQ(service.requests()[0], with_nul(advertise_text("/adv0", body)));
  EXPECT_EQ(timer, std::vector<bool>{true});
  EXPECT_EQ(advertising_hosts(), std::vector<int32_t>{host});

  // Released status button, no password.
  state.accepting = false;
  state.password.clear();
  EXPECT_TRUE(advertise_from_state(state));
  ASSERT_TRUE(service.wait_for_requests(2));
  const std::string second = service.requests()[1];
  // Not accepting players is status 2, which keeps it apart from status 0, the withdrawal.
  EXPECT_NE(second.find("&qrvl_s_stat=2&"), std::string::npos);
  EXPECT_NE(second.find("&qrvl_need_pass=0&"), std::string::npos);
}

TEST(ListingAdvertise, AWithdrawalCarriesXXStatusZeroNoCountsAndAPassword) {
  ServiceHosts hosts;
  FakeService service;
  const int32_t host = hosts.add(service.port());
  std::vector<bool> timer;
  set_advertise_timer_hook([&timer](bool run) { timer.push_back(run); });
  AdvertisingState state;
  state.host = host;
  state.port = 777;
  state.players_needed = 4;
  state.title = "T";
  ASSERT_EQ(start_advertising(state), AdvertiseStart::sent);
  ASSERT_TRUE(service.wait_for_requests(1));

  // The withdrawal takes no arguments: host and port 777 are those remembered from the start.
  // Title and description become X, the counts become 0, and a password is announced although this
  // game has none.
  withdraw_game();
  ASSERT_TRUE(service.wait_for_requests(2));
  const std::string body = "qrvl_title=X&qrvl_s_vers=105&qrvl_s_stat=0&qrvl_s_id=" + std::to_string(server_id()) +
                           "&qrvl_p_avail=0&qrvl_p_in=0&qrvl_p_assign=0&qrvl_desc=X&qrvl_s_port=777"
                           "&qrvl_need_pass=1&qrvl_new_game=0";
  EXPECT_EQ(service.requests()[1], with_nul(advertise_text("/adv0", body)));
  EXPECT_EQ(timer, (std::vector<bool>{true, false}));
}

TEST(ListingAdvertise, WithoutAChosenHostNothingIsSent) {
  ServiceHosts hosts;
  AdvertisingState state;
  EXPECT_EQ(start_advertising(state), AdvertiseStart::no_host_chosen);
  EXPECT_TRUE(advertising_hosts().empty());
  state.host = 0;  // no host configured at all
  EXPECT_EQ(start_advertising(state), AdvertiseStart::no_host_chosen);
  // Having no advertising host is not a failure: the call reports success, and the wait of 0 ms
  // below confirms that no request is under way.
  EXPECT_TRUE(advertise_game(1, 0, 0, 0, "t", "d", false, 2));
  EXPECT_TRUE(wait_for_advertise_requests(0));
}

TEST(ListingAdvertise, SelectingAHostWithdrawsAtTheOldOneAndMovesThePort) {
  ServiceHosts hosts;
  FakeService first;
  FakeService second;
  hosts.add(first.port());
  hosts.add(second.port());
  AdvertisingState state;
  state.host = 0;
  state.port = 1000;
  state.title = "T";
  ASSERT_EQ(start_advertising(state), AdvertiseStart::sent);
  ASSERT_TRUE(first.wait_for_requests(1));
  std::vector<bool> timer;
  // The hook is set after the start, so the list holds just the calls made by the change of host.
  set_advertise_timer_hook([&timer](bool run) { timer.push_back(run); });

  select_advertising_host(2000, 1);
  EXPECT_EQ(timer, std::vector<bool>{false});
  ASSERT_TRUE(first.wait_for_requests(2));
  EXPECT_NE(first.requests()[1].find("&qrvl_s_stat=0&"), std::string::npos);
  // The old host has to receive the old port, since that is the game it lists. The withdrawal must
  // therefore be built before the new port 2000 is stored.
  EXPECT_NE(first.requests()[1].find("&qrvl_s_port=1000&"), std::string::npos);
  EXPECT_EQ(advertising_hosts(), std::vector<int32_t>{1});

  advertise_game(1, 0, 0, 0, "T", "D", false, 2);
  ASSERT_TRUE(second.wait_for_requests(1));
  EXPECT_NE(second.requests()[0].find("POST /adv1 HTTP/1.1\n"), std::string::npos);
  EXPECT_NE(second.requests()[0].find("&qrvl_s_port=2000&"), std::string::npos);
  // The two requests are the first advertisement and its withdrawal; the later advertisement went
  // to the second host alone.
  EXPECT_EQ(first.requests().size(), 2u);

  select_advertising_host(2000, 7);  // unknown: no advertising host is left
  EXPECT_TRUE(advertising_hosts().empty());
}

TEST(ListingAdvertise, AnUnreachableHostLosesTheAdvertisementQuietly) {
  ServiceHosts hosts;
  hosts.add(listing_test::closed_port());
  AdvertisingState state;
  state.host = 0;
  // The result "sent" means that the request was started, not that it arrived. A refused
  // connection shows neither here nor in the wait, which just reports that the request has ended.
  EXPECT_EQ(start_advertising(state), AdvertiseStart::sent);
  EXPECT_TRUE(wait_for_advertise_requests(10000));
  stop_listing_requests();
}

TEST(ListingAdvertise, StoppingEndsARequestThatTheServiceNeverAnswers) {
  ServiceHosts hosts;
  FakeService::Behaviour silent;
  silent.silent = true;
  FakeService service(silent);
  hosts.add(service.port());
  AdvertisingState state;
  state.host = 0;
  ASSERT_EQ(start_advertising(state), AdvertiseStart::sent);
  ASSERT_TRUE(service.wait_for_requests(1));
  // A wait of 0 ms only asks for the current state: false while the request still hangs on the
  // silent service, true once stopping has ended it.
  EXPECT_FALSE(wait_for_advertise_requests(0));
  stop_listing_requests();
  EXPECT_TRUE(wait_for_advertise_requests(0));
  EXPECT_TRUE(wait_until([&] { return service.served() == 1; }));
}

// ---- tags and entries

TEST(ListingTags, ExtractsBetweenCompleteTagsAndMovesThePosition) {
  const char* text = "<A>one</A><A>two</A><A>open";
  std::size_t pos = 0;
  OwnedString first = extract_tagged_text("<A>", "</A>", text, pos);
  ASSERT_FALSE(first.is_null());
  EXPECT_STREQ(first.get(), "one");
  // Each element is 3 + 3 + 4 = 10 characters long, so the position moves to just behind the close
  // tag, at 10 and then 20, ready for the next call.
  EXPECT_EQ(pos, 10u);
  EXPECT_STREQ(extract_tagged_text("<A>", "</A>", text, pos).get(), "two");
  EXPECT_EQ(pos, 20u);
  // No close tag after the last open tag: null, position unchanged.
  EXPECT_TRUE(extract_tagged_text("<A>", "</A>", text, pos).is_null());
  EXPECT_EQ(pos, 20u);

  pos = 0;
  EXPECT_TRUE(extract_tagged_text("<a>", "</a>", text, pos).is_null());  // case-sensitive
  EXPECT_TRUE(extract_tagged_text("<A>", "</A>", nullptr, pos).is_null());
  pos = 1000;  // past the end
  EXPECT_TRUE(extract_tagged_text("<A>", "</A>", text, pos).is_null());
  EXPECT_EQ(pos, 1000u);
  pos = 0;
  OwnedString empty = extract_tagged_text("<B>", "</B>", "<B></B>", pos);
  // An empty element gives an empty string, not null. Callers rely on the difference to tell a tag
  // without content from a missing one.
  ASSERT_FALSE(empty.is_null());
  EXPECT_STREQ(empty.get(), "");
  // A close tag before the open tag does not count.
  pos = 0;
  EXPECT_TRUE(extract_tagged_text("<C>", "</C>", "</C><C>x", pos).is_null());
}

TEST(ListingEntries, ReadsEveryTagOrItsDefault) {
  ListingEntry full(2,
                    "<IP>10.1.2.3</IP><PORT>4000</PORT><TIME>12</TIME><STATUS>1</STATUS><P_AVAIL>3</P_AVAIL>"
                    "<P_IN>2</P_IN><P_ASSIGN>1</P_ASSIGN><VERS>105</VERS><TITLE>Big One</TITLE>"
                    "<DESC>Come</DESC><PASS>0</PASS><NEW_GAME>2</NEW_GAME>");
  EXPECT_STREQ(full.m_ip.get(), "10.1.2.3");
  EXPECT_EQ(full.m_port, 4000);
  EXPECT_EQ(full.m_age, 12);
  EXPECT_EQ(full.m_status, 1);
  EXPECT_EQ(full.m_players_needed, 3);
  EXPECT_EQ(full.m_players_in, 2);
  EXPECT_EQ(full.m_players_assigned, 1);
  EXPECT_EQ(full.m_version, 105);
  EXPECT_STREQ(full.m_title.get(), "Big One");
  EXPECT_STREQ(full.m_description.get(), "Come");
  EXPECT_FALSE(full.m_password);
  EXPECT_EQ(full.m_new_game, 2);
  // No tag supplies the ping; it starts at -1, which cannot be mistaken for a measured time.
  EXPECT_EQ(full.m_ping, -1);
  EXPECT_EQ(full.m_host, 2);

  ListingEntry bare(0, "");
  EXPECT_STREQ(bare.m_ip.get(), "error");
  EXPECT_EQ(bare.m_port, 0);
  EXPECT_EQ(bare.m_age, 10000);
  EXPECT_EQ(bare.m_status, 0);
  EXPECT_EQ(bare.m_version, 0);
  EXPECT_STREQ(bare.m_title.get(), "no title");
  EXPECT_STREQ(bare.m_description.get(), "");
  // Without a PASS tag the game counts as protected by a password.
  EXPECT_TRUE(bare.m_password);
  EXPECT_EQ(bare.m_new_game, 0);
  // Serial numbers rise by one per entry, and this holds because no other entry is made between
  // the two.
  EXPECT_EQ(bare.m_serial, full.m_serial + 1);

  ListingEntry null_item(0, nullptr);
  EXPECT_STREQ(null_item.m_ip.get(), "error");
  EXPECT_EQ(null_item.m_age, 10000);
}

TEST(ListingEntries, NumbersAreParsedSafely) {
  struct Case {
    const char* pass;
    bool password;
  };
  // The text is read as a number and anything but 0 means a password. So "x" and "00" both give
  // false, while a missing tag falls back to true.
  for (const Case& c : {Case{"<PASS>0</PASS>", false}, Case{"<PASS>1</PASS>", true}, Case{"<PASS>x</PASS>", false},
                        Case{"<PASS>00</PASS>", false}, Case{"", true}})
    EXPECT_EQ(ListingEntry(0, c.pass).m_password, c.password) << c.pass;

  struct Number {
    const char* text;
    int32_t value;
  };
  // Reading stops at the first character that is not a digit, and values out of range settle at
  // the nearest limit. An empty TIME tag gives 0, not the 10000 used when the tag is missing.
  const Number numbers[] = {{"4000", 4000},
                            {"12abc", 12},
                            {"abc", 0},
                            {"", 0},
                            {"-5", -5},
                            {"99999999999999999999", INT32_MAX},
                            {"-99999999999", INT32_MIN},
                            {"2147483648", INT32_MAX}};
  for (const Number& n : numbers) {
    const std::string item = std::string("<PORT>") + n.text + "</PORT><TIME>" + n.text + "</TIME>";
    const ListingEntry entry(0, item.c_str());
    EXPECT_EQ(entry.m_port, n.value) << n.text;
    EXPECT_EQ(entry.m_age, n.value) << n.text;
  }
}

// ---- answers

TEST(ListingAnswers, DataPartsErrorsAndNothingUsable) {
  RecordingScreen screen;
  set_screen_services(&screen);
  struct Expected {
    int32_t id;
    std::string text;
  };
  struct Case {
    const char* answer;
    std::vector<Expected> posted;
  };
  // Games count only inside a complete DATA part, and a game without its close tag is passed over
  // while the part still ends with the done message. Without the closing DATA tag even a whole
  // game is dropped and the error text is posted instead.
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\n\n<DATA><GAME><IP>1</IP></GAME> <GAME><IP>2</IP></GAME></DATA>",
       {{LISTING_GAME_MSG, "<IP>1</IP>"}, {LISTING_GAME_MSG, "<IP>2</IP>"}, {LISTING_DONE_MSG, ""}}},
      {"<DATA></DATA>", {{LISTING_DONE_MSG, ""}}},
      {"<DATA><GAME>open</DATA>", {{LISTING_DONE_MSG, ""}}},
      {"<GAME>outside</GAME><DATA><GAME>inside</GAME></DATA><GAME>after</GAME>",
       {{LISTING_GAME_MSG, "inside"}, {LISTING_DONE_MSG, ""}}},
      {"<ERROR>Database down</ERROR>", {{LISTING_ERROR_MSG, "Database down"}}},
      {"<DATA><GAME>x</GAME>", {{LISTING_ERROR_MSG, kNoListingDataText}}},
      {"garbage", {{LISTING_ERROR_MSG, kNoListingDataText}}},
      {"", {{LISTING_ERROR_MSG, kNoListingDataText}}},
      {nullptr, {{LISTING_ERROR_MSG, kNoListingDataText}}},
  };
  for (const Case& c : cases) {
    screen.clear();
    parse_listing_answer(3, c.answer);
    const auto posted = screen.posted();
    ASSERT_EQ(posted.size(), c.posted.size()) << (c.answer ? c.answer : "null");
    for (std::size_t i = 0; i < posted.size(); ++i) {
      EXPECT_EQ(posted[i].window, AppWindow::main);
      EXPECT_EQ(posted[i].id, c.posted[i].id);
      EXPECT_EQ(posted[i].wparam, 3);
      EXPECT_EQ(posted[i].text, c.posted[i].text);
    }
  }
  // The screen is a local object, so it is taken out of use before it is destroyed.
  set_screen_services(nullptr);
}

// ---- scanning

TEST(ListingScan, ScansEverySelectedHostAndPostsItsGames) {
  ServiceHosts hosts;
  const std::string description(300, 'd');  // several full chunks
  FakeService::Behaviour answer;
  answer.pieces = {"HTTP/1.1 200 OK\n\n<DATA><GAME><IP>1.2.3.4</IP><DESC>" + description +
                   "</DESC></GAME><GAME><IP>5.6.7.8</IP></GAME></DATA>"};
  FakeService first(answer);
  FakeService::Behaviour error;
  error.pieces = {"<ERROR>Closed for the night</ERROR>"};
  FakeService second(error);
  hosts.add(first.port());
  hosts.add(second.port());
  ListingScanner scanner;
  ASSERT_EQ(scanner.host_count(), 2);

  // The order of the selection is kept and the unknown index 9 is dropped without failing the
  // scan.
  ASSERT_EQ(scanner.start_scan({1, 0, 9}), ScanStart::started);
  EXPECT_EQ(scanner.selected_hosts(), (std::vector<int32_t>{1, 0}));
  RecordingScreen& screen = hosts.screen();
  // Four messages are due: two games and a done from host 0, one error from host 1. Waiting for
  // idle as well makes sure that no thread can still post.
  ASSERT_TRUE(wait_until([&] { return screen.posted().size() == 4 && scanner.idle(); }));

  EXPECT_EQ(first.requests(),
            std::vector<std::string>{with_nul("GET /list0 HTTP/1.1\nHost: 127.0.0.1\nUser-Agent: Quorvale Remote "
                                              "Client\n\n")});
  // The two hosts answer independently, so their messages may interleave. Picking them by id keeps
  // the checks free of that order; only the games of one host have a fixed sequence.
  const auto games = screen.posted_with(LISTING_GAME_MSG);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].text, "<IP>1.2.3.4</IP><DESC>" + description + "</DESC>");
  EXPECT_EQ(games[1].text, "<IP>5.6.7.8</IP>");
  EXPECT_EQ(games[0].wparam, 0);
  const auto done = screen.posted_with(LISTING_DONE_MSG);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].wparam, 0);
  const auto errors = screen.posted_with(LISTING_ERROR_MSG);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].wparam, 1);
  EXPECT_EQ(errors[0].text, "Closed for the night");
}

TEST(ListingScan, AnAnswerInSmallSegmentsIsReadToItsEnd) {
  ServiceHosts hosts;
  FakeService::Behaviour split;
  // The first cut falls inside the DATA tag itself and another between a value and its close tag,
  // so tags can be found only in the joined text, not in a single segment.
  split.pieces = {"HTTP/1.1 200 OK\n\n<DA", "TA><GAME><IP>1.2.3.4</IP>", "<PORT>4000</PORT></GAME><GAME><IP>5.6.7.8",
                  "</IP></GAME></DATA>"};
  split.pause_ms = 30;
  FakeService service(split);
  hosts.add(service.port());
  ListingScanner scanner;
  ASSERT_EQ(scanner.start_scan({0}), ScanStart::started);
  RecordingScreen& screen = hosts.screen();
  ASSERT_TRUE(wait_until([&] { return screen.posted().size() >= 3 && scanner.idle(); }));
  const auto posted = screen.posted();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].id, LISTING_GAME_MSG);
  EXPECT_EQ(posted[0].text, "<IP>1.2.3.4</IP><PORT>4000</PORT>");
  EXPECT_EQ(posted[1].text, "<IP>5.6.7.8</IP>");
  EXPECT_EQ(posted[2].id, LISTING_DONE_MSG);
  // A complete part ends the reading, whatever else the service sends.
  EXPECT_TRUE(listing_answer_complete("x<ERROR>busy</ERROR>"));
  EXPECT_FALSE(listing_answer_complete("<DATA><GAME></GAME>"));
}

TEST(ListingAnswers, AnAnswerIsKeptWithinItsCap) {
  std::string answer(kMaxListingAnswer - 150, 'a');
  const std::string chunk(100, 'b');
  EXPECT_TRUE(append_listing_chunk(answer, chunk.data(), chunk.size()));
  EXPECT_EQ(answer.size(), kMaxListingAnswer - 50);
  // The text is 50 below the cap, so 50 of the chunk's 100 bytes are kept and false reports that
  // the cap is reached. A further chunk changes nothing.
  EXPECT_FALSE(append_listing_chunk(answer, chunk.data(), chunk.size()));
  EXPECT_EQ(answer.size(), kMaxListingAnswer);
  EXPECT_FALSE(append_listing_chunk(answer, chunk.data(), chunk.size()));
  EXPECT_EQ(answer.size(), kMaxListingAnswer);
  EXPECT_EQ(answer.back(), 'b');
}

TEST(ListingScan, NoHostsUnreachableHostsAndStopping) {
  ServiceHosts hosts;
  {
    // This scanner is made before any host is added, so even index 0 is unknown to it.
    ListingScanner empty;
    EXPECT_EQ(empty.host_count(), 0);
    EXPECT_EQ(empty.start_scan({}), ScanStart::no_hosts);
    EXPECT_EQ(empty.start_scan({0}), ScanStart::no_hosts);
  }
  FakeService::Behaviour silent;
  silent.silent = true;
  FakeService quiet(silent);
  hosts.add(listing_test::closed_port());
  hosts.add(quiet.port());
  ListingScanner scanner;
  EXPECT_EQ(scanner.start_scan({}), ScanStart::no_hosts);
  ASSERT_EQ(scanner.start_scan({0, 1}), ScanStart::started);
  // Stopping has to meet a request that is already waiting for its answer, so the test first lets
  // it reach the service.
  ASSERT_TRUE(quiet.wait_for_requests(1));
  // The unreachable host's thread ends by itself, posting nothing.
  // The silent host's request is stopped by the next scan.
  scanner.stop_listing_threads();
  EXPECT_TRUE(scanner.idle());
  EXPECT_TRUE(wait_until([&] { return quiet.served() == 1; }));
  EXPECT_TRUE(hosts.screen().posted().empty());
}

TEST(ListingRefresh, TheRefreshPostIsByteExactAndItsAnswerIsRead) {
  ServiceHosts hosts;
  FakeService::Behaviour answer;
  answer.pieces = {"<DATA><GAME><IP>10.0.0.5</IP><TIME>3</TIME></GAME></DATA>"};
  FakeService service(answer);
  hosts.add(service.port());
  ListingScanner scanner;
  const ListingEntry entry(0, "<IP>10.0.0.5</IP><PORT>3000</PORT>");
  ASSERT_TRUE(scanner.request_refresh(entry));
  RecordingScreen& screen = hosts.screen();
  ASSERT_TRUE(wait_until([&] { return screen.posted().size() == 2 && scanner.idle(); }));

  // Address and port come from the entry's own tags and its host index picks the service. Unlike
  // an advertisement, this request ends right after the body, without two newlines.
  const std::string body = "qrvl_s_host=10.0.0.5&qrvl_s_port=3000";
  EXPECT_EQ(service.requests(), std::vector<std::string>{with_nul(
                                    "POST /upd0 HTTP/1.1\nHost: 127.0.0.1\nUser-Agent: Quorvale Server\nContent-Type: "
                                    "application/x-www-form-urlencoded\nContent-Length: " +
                                    std::to_string(body.size()) + "\n\n" + body)});
  EXPECT_EQ(screen.posted()[0].id, LISTING_GAME_MSG);
  EXPECT_EQ(screen.posted()[1].id, LISTING_DONE_MSG);

  // Host 5 is not configured, so there is no service to ask and the refresh is refused.
  const ListingEntry stranger(5, "");
  EXPECT_FALSE(scanner.request_refresh(stranger));
}
