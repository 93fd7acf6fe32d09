#!/usr/bin/env bash
# The game installed once and played by a user who may not write the
# installation: `cmake --install` into a fresh prefix, then the installed
# program started as that user, and the installed journeys (a game saved and
# loaded after a restart, a preference kept, a map and a unit database made)
# run on the installed data and plug-ins with fresh per-user folders, and the
# player's own databases, map, scenario, configuration, orders script,
# record, hot keys, colours and a dropped computer-player plug-in are used
# where the shipped ones are. The listing of the prefix (names, sizes, modes,
# owners, modification times) is the same afterwards.
# Usage: read_only_installation.sh <build folder> <journeys test program>
set -euo pipefail
build=$1
journeys=$2

root=$(mktemp -d /tmp/quorvale-installed-XXXXXX)
cleanup() { rm -rf "$root"; }
trap cleanup EXIT
chmod 755 "$root"
prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >"$root/install.log"

for f in bin/quorvale lib/quorvale/Brannock.so lib/quorvale/Oskelund.so lib/quorvale/Terravane.so \
         share/quorvale/Data/Properties.ini share/applications/quorvale.desktop \
         share/icons/hicolor/32x32/apps/quorvale.png; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

# Root may write anywhere: the player is an ordinary user then.
run_as=()
if [ "$(id -u)" = 0 ]; then
  player=nobody
  run_as=(setpriv --reuid="$player" --regid="$(id -g "$player")" --clear-groups)
else
  player=$(id -un)
  chmod -R a-w "$prefix"
fi
listing() { (cd "$prefix" && find . -printf '%p %s %m %u %T@\n' | LC_ALL=C sort); }
before=$(listing)

home=$root/home
mkdir -p "$home"
chown "$player" "$home"
# A folder the player may read but not write, holding an earlier saved game.
locked=$root/locked
mkdir -p "$locked"
printf 'the previous game' >"$locked/old.qsg"
chmod 755 "$locked"
chmod 644 "$locked/old.qsg"
shots=$build/screenshots/journeys
for name in installed_play installed_play_restarted installed_editors installed_players_files installed_plugin \
            installed_made_files installed_made_files_restarted; do
  mkdir -p "$shots/$name"
  chown "$player" "$shots/$name"
done

player_env=(env -u QUORVALE_INSTALL_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
            XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home"
            QT_QPA_PLATFORM=offscreen)

# The installed program finds its installation and starts on its main menu.
set +e
"${run_as[@]}" "${player_env[@]}" timeout -s INT 8 "$prefix/bin/quorvale" >"$root/program.log" 2>&1
status=$?
set -e
if [ "$status" != 124 ] || grep -q "Properties Error" "$root/program.log"; then
  echo "the installed program did not keep running (status $status):"
  cat "$root/program.log"
  exit 1
fi

# Each journey in a process of its own, as CTest runs journeys.
for journey in Installed.APlayerPlaysSavesAndSetsAPreference Installed.AMapAndAUnitDatabaseAreMadeByAPlayer \
               Installed.APlayersOwnDatabasesAndMapAreUsedAsTheShippedOnes Installed.APlugInDroppedOnTheAIRegistryPlaysAGame \
               Installed.APlayersScenarioOrdersKeysColoursAndRecordAreMadeAndUsed; do
  "${run_as[@]}" "${player_env[@]}" QUORVALE_JOURNEY_INSTALL="$prefix/share/quorvale" \
    QUORVALE_JOURNEY_PLUGINS="$prefix/lib/quorvale" QUORVALE_JOURNEY_LOCKED="$locked" \
    "$journeys" --gtest_filter="$journey" 2>&1 | tee "$root/$journey.log"
done

# What the program logged names files as this system does: no "\" between
# the parts of a path.
if grep -E '[[:alnum:]_.~-]\\[[:alnum:]_.~-]' "$root/program.log" "$root"/Installed.*.log; then
  echo "the log above names a path with a backslash"
  exit 1
fi

after=$(listing)
if [ "$before" != "$after" ]; then
  echo "the installation was changed:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
[ "$(cat "$locked/old.qsg")" = "the previous game" ] || { echo "the earlier saved game was changed"; exit 1; }
echo "the installation was read only"
