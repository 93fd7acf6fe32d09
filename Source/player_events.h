// Events about players and turns: values, turns, treaties, player entries, chat,
// scores and team lists.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Source/game_event.h"
#include "Source/list_helpers.h"
#include "Source/owned_string.h"
#include "Source/player_entry.h"
#include "Source/weather_record.h"

// Types 15..20, 23, 25, 28, 32, 38.
class ValueEvent : public GameEvent {
 public:
  ValueEvent(int32_t type, int32_t player, int32_t value) : GameEvent(type, player), m_value(value) {}
  ValueEvent* clone() const override { return new ValueEvent(*this); }
  int32_t m_value;
};

// Types 1, 2, 3.
class TurnEvent : public GameEvent {
 public:
  TurnEvent(int32_t type, int32_t player, int32_t turn, int32_t active_player,
            const std::vector<WeatherRecord>& weather, const std::vector<int32_t>& forecast)
      : GameEvent(type, player), m_turn(turn), m_active_player(active_player), m_weather(weather),
        m_forecast(forecast) {}
  TurnEvent* clone() const override { return new TurnEvent(*this); }
  int32_t m_turn;
  int32_t m_active_player;  // -1: none
  std::vector<WeatherRecord> m_weather;
  std::vector<int32_t> m_forecast;  // weather kinds, next turn first
};

// Types 35, 36, 37.
class TreatyEvent : public GameEvent {
 public:
  TreatyEvent(int32_t type, int32_t player, int32_t party, int32_t treaty_kind, int32_t actor)
      : GameEvent(type, player), m_party(party), m_treaty_kind(treaty_kind), m_actor(actor) {}
  TreatyEvent* clone() const override { return new TreatyEvent(*this); }
  int32_t m_party;  // the other party, seen from the receiver
  int32_t m_treaty_kind;
  int32_t m_actor;  // who broke, entered or refused
};

// Type 22. Takes over the entry.
class PlayerInfoEvent : public GameEvent {
 public:
  PlayerInfoEvent(int32_t player, PlayerEntry entry)
      : GameEvent(EVENT_PLAYER_INFO, player), m_entry(std::move(entry)) {}
  PlayerInfoEvent* clone() const override { return new PlayerInfoEvent(*this); }
  PlayerEntry m_entry;
};

// Type 21: chat "(%s): %s" or a notice of the player manager.
class MessageEvent : public GameEvent {
 public:
  MessageEvent(int32_t player, const char* text) : GameEvent(EVENT_MESSAGE, player), m_text(text) {}
  MessageEvent* clone() const override { return new MessageEvent(*this); }
  OwnedString m_text;  // may be null
};

// Type 34.
class ScoreEvent : public GameEvent {
 public:
  ScoreEvent(int32_t player, const std::map<int32_t, int32_t>& scores, int32_t scorer)
      : GameEvent(EVENT_SCORE, player), m_scores(scores), m_scorer(scorer) {}
  ScoreEvent* clone() const override { return new ScoreEvent(*this); }
  std::map<int32_t, int32_t> m_scores;  // player -> points
  int32_t m_scorer;
};

// Type 33.
class RelationsEvent : public GameEvent {
 public:
  RelationsEvent(int32_t type, int32_t player, const TeamLists& teams)
      : GameEvent(type, player), m_teams(teams) {}
  RelationsEvent* clone() const override { return new RelationsEvent(*this); }
  TeamLists m_teams;
};
