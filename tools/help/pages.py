# The texts of the help pages; make_help.py runs this file and writes them.
# Each page is plain HTML for the body; make_help.py adds the head, the
# navigation line and the title.

page("index.html", """
<p>Welcome to Quorvale, a turn-based strategy war game. You command an army of land, sea, air and
orbital units, take cities, build new units in them and defeat your opponents: the computer, friends
on your network or players by e-mail.</p>
<h2>Start here</h2>
<ul>
<li><a href="manual.html">The Manual</a>: how to set up a game against the computer and win it.</li>
<li>Help &gt; Tutorials in the program: short lessons shown page by page.</li>
<li><a href="questions.html">Common Questions</a></li>
</ul>
<h2>Rules</h2>
<ul>
<li><a href="rules.html">Rules of Play</a></li>
<li><a href="unit_classes.html">Unit Classifications</a></li>
<li><a href="movement.html">Unit Movement</a></li>
<li><a href="combat.html">Unit Combat</a></li>
<li><a href="production.html">Unit Production</a></li>
<li><a href="resource_drain.html">Resource Drain</a></li>
<li><a href="construction.html">Unit Construction</a></li>
<li><a href="gifting.html">Unit Gifting</a></li>
<li><a href="treaties.html">Treaties</a></li>
<li><a href="weather.html">Weather</a></li>
<li><a href="units.html">Quorvale Game Units</a></li>
</ul>
<h2>User's Guide</h2>
<ul>
<li><a href="guide.html">User's Guide</a></li>
<li><a href="main_menu.html">Main Menu Help</a></li>
<li><a href="game_setup.html">Game Setup Interface</a></li>
<li><a href="play_interface.html">Game Play Interface</a></li>
<li><a href="unit_processing.html">Unit Processing, Queue and Control</a></li>
<li><a href="unit_actions.html">Unit Actions</a></li>
<li><a href="unit_orders.html">Unit Orders</a></li>
<li><a href="info_window.html">Information Window</a></li>
<li><a href="network.html">Network Play</a></li>
<li><a href="hot_keys.html">Default Hot Keys</a></li>
</ul>
<h2>Hints</h2>
<ol>
<li><a href="hint_1.html">Read the Manual</a></li>
<li><a href="hint_2.html">Loading and Unloading Units</a></li>
<li><a href="hint_3.html">Unit Actions</a></li>
<li><a href="hint_4.html">The Command Queue</a></li>
<li><a href="hint_5.html">Quick Order Points</a></li>
<li><a href="hint_6.html">Map Tool Tips</a></li>
<li><a href="hint_7.html">Movement and Patrol Paths</a></li>
<li><a href="hint_8.html">How Units Are Processed</a></li>
<li><a href="hint_9.html">Group Actions</a></li>
</ol>
""")

page("manual.html", """
<p>This manual takes you from the main menu to your first victory over the computer. The
<a href="rules.html">Rules of Play</a> and the <a href="guide.html">User's Guide</a> go into more depth.</p>

<h2>1. The main menu</h2>
<p>The program opens on the main menu: a picture, a banner that shows hints and sayings (click it
for more about a hint), and a status line with the version. Everything starts from the menu bar:</p>
<ul>
<li><b>Play &gt; Setup New Game</b> prepares a new game.</li>
<li><b>Players &gt; Preferences...</b> keeps your name and your display choices.</li>
<li><b>Help &gt; Tutorials</b> opens short lessons; they also appear by themselves at start until you
tick "Do not show this dialog at startup.".</li>
</ul>

<h2>2. Setting up a game against the computer</h2>
<ol>
<li>Choose <b>Play &gt; Setup New Game</b>.</li>
<li>Keep <b>Opponents &gt; Solitaire Play</b>: you against computer players on this computer.</li>
<li>Under <b>Maps/Scenarios</b> keep <b>Use A Random Map</b>; the world builder makes a new land for you.</li>
<li>The configuration "All Default" seats you and one computer player. Its victory condition is
<b>annihilation</b>: the side that destroys all enemy cities and units wins.</li>
<li>Start the game. Each side begins with a city and a few units.</li>
</ol>
<p>See <a href="game_setup.html">Game Setup Interface</a> for the other choices.</p>

<h2>3. Your first turns</h2>
<ul>
<li><b>Choose production.</b> Every city asks what to build. Infantry is quick to build and is the only
unit that takes cities; armor is stronger; a transport carries troops across water. See
<a href="production.html">Unit Production</a>.</li>
<li><b>Explore.</b> The map is hidden at the start. Move units outward, or give them the Explore action,
to find neutral cities and the enemy.</li>
<li><b>Take neutral cities.</b> Move infantry into a city that is not yours. Every city you hold builds
units for you, so the side with more cities usually wins.</li>
<li><b>End the turn</b> when your units have their orders (Ctrl + Enter). The computer then moves.</li>
</ul>

<h2>4. Fighting</h2>
<p>Move a unit onto an enemy to attack. The chance of winning each round depends on the attacker's
strength against that kind of target and the defender's defence and cover: hills, forests, mountains and
peaks protect defenders, the open desert does not. Damaged units fight worse; let them rest in a city
to repair. Check <b>Intel &gt; Battle Odds</b> before a risky attack. See <a href="combat.html">Unit Combat</a>.</p>

<h2>5. Winning</h2>
<ul>
<li>Build steadily: an idle city is a wasted turn.</li>
<li>Keep infantry with your armies so that you can take the cities you clear.</li>
<li>Guard your own cities; a city left empty is taken by the first enemy infantry that reaches it.</li>
<li>Use ships and transports to reach other islands; escort transports with warships.</li>
<li>When the last enemy city and unit is gone, you have won.</li>
</ul>
<p>More: <a href="unit_processing.html">how your units are processed each turn</a>,
<a href="unit_actions.html">unit actions</a>, <a href="unit_orders.html">standing orders</a>,
<a href="hot_keys.html">hot keys</a>.</p>
""")

page("rules.html", """
<p>Quorvale is played in turns on a map of squares. In each turn every player gives orders to his
units and cities; the game carries them out and reports what happened.</p>
<h2>The map</h2>
<p>Each square has one terrain: deep sea, shallows, plains, hills, mountains, peaks, tundra, desert,
forest, river or rapids. Terrain decides which units may enter a square, how many movement points
it costs and how much cover it gives a defender (see <a href="movement.html">Unit Movement</a>).
The map can wrap around at its edges; where it does not, the edge cannot be entered.</p>
<h2>What you see</h2>
<p>You see only what your units and cities see. Enemy units out of sight are remembered where they were
last seen; the display shows how old a sighting is.</p>
<h2>Cities</h2>
<p>Cities build units (<a href="production.html">Unit Production</a>), shelter, refuel and repair
units, and fire on nearby aircraft. A city is taken by moving infantry into it once its defenders are
gone. A spaceport is a city that can also build satellites and rockets.</p>
<h2>Turns</h2>
<p>At the start of your turn cities finish and deliver the units they were building, damaged units in
cities mend, and units with standing orders carry them out. Then you move the units that wait for
orders and end the turn.</p>
<h2>Victory</h2>
<p>The game's configuration names the victory conditions. The default is annihilation: destroy every
enemy city and unit. Others are holding a share of the cities for some turns, killing the enemy's
capital, capture the flag (carry a banner into your capital), king of the hill, regicide (kill the
enemy's general), a time limit and a score limit. You can also resign.</p>
<p>See also: <a href="unit_classes.html">Unit Classifications</a>, <a href="combat.html">Unit Combat</a>,
<a href="resource_drain.html">Resource Drain</a>, <a href="construction.html">Unit Construction</a>,
<a href="gifting.html">Unit Gifting</a>, <a href="treaties.html">Treaties</a>,
<a href="weather.html">Weather</a>.</p>
""")

page("unit_classes.html", """
<p>Every unit type belongs to a class that says where it can go and what can attack it.</p>
<table>
<tr><th>Class</th><th>Where it moves</th><th>Examples</th></tr>
<tr><td>Ground</td><td>Land squares; by sea only aboard a transport</td><td>Infantry, Armor, Artillery, Engineers</td></tr>
<tr><td>Sea</td><td>Deep sea and shallows, and into friendly coastal cities</td><td>Destroyer, Cruiser, Battleship, Transport</td></tr>
<tr><td>Submerged</td><td>Deep sea only, below the surface</td><td>Submerged Sub</td></tr>
<tr><td>Air</td><td>Anywhere, but must land in a city or on a carrier before its fuel runs out</td><td>Fighter, Bomber, Air Transport</td></tr>
<tr><td>Orbital</td><td>In orbit above any square, launched from a spaceport</td><td>Satellite, Rocket, Nuke</td></tr>
<tr><td>City</td><td>Does not move</td><td>City, Spaceport</td></tr>
</table>
<p>Only attackers with a strength against a class can attack it: a destroyer can hunt a submerged
submarine, a tank cannot. The full list is in <a href="units.html">Quorvale Game Units</a>.</p>
""")

page("movement.html", """
<p>Each unit has movement points for every turn. Each step costs the points of the terrain it enters;
a step that costs more than the unit has left waits for the next turn.</p>
<table>
<tr><th>Terrain</th><th>On foot</th><th>Vehicles</th><th>Cover for a defender</th></tr>
<tr><td>Plains</td><td>2</td><td>2</td><td>none</td></tr>
<tr><td>Desert</td><td>2</td><td>2</td><td>worse than none</td></tr>
<tr><td>Hills</td><td>3</td><td>3</td><td>some</td></tr>
<tr><td>Tundra</td><td>3</td><td>3</td><td>none</td></tr>
<tr><td>Forest</td><td>3</td><td>4</td><td>some</td></tr>
<tr><td>River, Rapids</td><td>3</td><td>4</td><td>a little</td></tr>
<tr><td>Mountains</td><td>4</td><td>5</td><td>good</td></tr>
<tr><td>Peaks</td><td>4</td><td>cannot enter</td><td>best</td></tr>
</table>
<p>A road costs 1 to cross whatever lies below it; <a href="construction.html">engineers build roads</a>.
Ships move one point per sea square, aircraft one point per square of any kind.</p>
<p>Aircraft have fuel for a number of turns (the <a href="units.html">unit list</a> shows it). An aircraft that is not
in a city or on a carrier when its fuel runs out is lost. Supply columns keep ground units supplied
(<a href="resource_drain.html">Resource Drain</a>).</p>
<p>Ways to move: the arrow keys or the number pad move the current unit one square; a click on the map
moves it there; <a href="unit_orders.html">orders</a> and <a href="hint_7.html">paths</a> move it over
several turns.</p>
""")

page("combat.html", """
<p>Moving a unit onto an enemy attacks it. Combat is fought in rounds; in each round one side loses a
hit. The side that loses all its hits is destroyed.</p>
<h2>What decides a round</h2>
<ul>
<li>The attacker's strength against that kind of target (a fighter is strong against aircraft, a
bomber against ground units and cities).</li>
<li>The defender's defence.</li>
<li>Cover: hills, forest, mountains and peaks protect ground defenders; desert exposes them.</li>
<li>Digging in gives ground units a better defence.</li>
</ul>
<p>The chance of each round lies between 5 and 95 percent, so even a weak unit can win. Use
<b>Intel &gt; Battle Odds</b> to see the chance before you attack.</p>
<h2>Range fire</h2>
<p>Artillery and battleships fire two squares; anti-aircraft guns, cruisers and cities fire on aircraft
next to them, also in the enemy's turn; destroyers fire on submarines below them.</p>
<h2>Cities</h2>
<p>Bombers, rockets and ships lower a city's efficiency (how fast it builds). Armor destroys the units
inside a city; infantry takes the city once nobody defends it.</p>
<h2>Damage</h2>
<p>A damaged unit fights with fewer hits. Units repair by resting in a city, or aboard a carrier for
aircraft.</p>
""")

page("production.html", """
<p>Every city builds one unit type at a time. When the build time has passed the new unit appears in the
city and the city starts the next one of the same type. The first unit of a type takes longer than
the ones that follow.</p>
<ul>
<li>A city builds ground units, ships (when it lies on the coast) and aircraft.</li>
<li>A spaceport builds ground units, aircraft, satellites, rockets and nuclear missiles.</li>
<li>Efficiency: a damaged city builds more slowly. Bombing lowers it; it recovers over time.</li>
</ul>
<p>To change what a city builds, select the city and open its Production tab (the Production action),
or use <b>Intel &gt; Producer Report</b> to see all cities at once.</p>
<h2>Good first choices</h2>
<ul>
<li>Infantry: cheap and quick; needed to take cities.</li>
<li>Light Armor: fast scouting.</li>
<li>Transport: when the enemy lives across the sea.</li>
<li>Fighters: to see far and protect your cities from bombers.</li>
</ul>
<p>Build times of every unit are in <a href="units.html">Quorvale Game Units</a>.</p>
""")

page("resource_drain.html", """
<p>When a game plays with resource drain, an army costs upkeep. Every unit has a supply cost each
turn; cities, whether building or idle, and prospectors working resource squares bring supply in.</p>
<ul>
<li>While the upkeep stays below the supply, cities build at their normal speed.</li>
<li>When the upkeep is larger, every city of that player builds more slowly; the turns to build grow
with the shortfall.</li>
<li>Supply columns hand their supply to producers (Production Supply) or take it back (Drain Supply).</li>
<li>Allies with a supply treaty share part of their supply.</li>
</ul>
<p>The status report at the start of your turn shows your upkeep and supply.</p>
""")

page("construction.html", """
<p>Some units build instead of fighting.</p>
<ul>
<li><b>Engineers</b> build roads (faster on plains and desert, slower in mountains and peaks), destroy
roads, lay mines and clear them.</li>
<li><b>Prospectors</b> exploit resource squares.</li>
<li>Destroyers and patrol boats find and clear sea mines.</li>
</ul>
<p>Give the Build Road, Destroy Road or Mine Operations action to the unit. Its Construction tab shows
what it is building and how long it takes.</p>
""")

page("gifting.html", """
<p>In a game with several human players you can give units or cities to an ally. The other player sees
the gift under <b>From Others &gt; Pending Gifts</b> and accepts or refuses it. A gift that is not
accepted stays yours.</p>
""")

page("treaties.html", """
<p>Players may agree on treaties: not to attack each other, or to share what their units see. A proposed
treaty waits under <b>From Others &gt; Pending Treaties</b> until the other player answers. Computer
players decide for themselves. A treaty ends when either side breaks it.</p>
""")

page("weather.html", """
<p>When a game plays with weather, weather systems drift across the map and change from turn to turn.
Weather mostly limits what units can see:</p>
<table>
<tr><th>Weather</th><th>Effect</th></tr>
<tr><td>Clear</td><td>None.</td></tr>
<tr><td>Clouds</td><td>Aircraft see nothing below them; units on the ground still see each other.</td></tr>
<tr><td>Rain</td><td>As clouds, and every step costs one movement point more.</td></tr>
<tr><td>Fog</td><td>Units on the ground see nothing; aircraft and satellites see only each other.</td></tr>
<tr><td>Heavy storms</td><td>Nobody sees anything but satellites each other and submarines each other.</td></tr>
<tr><td>Solar flares</td><td>Satellites are blind; everyone else sees as usual.</td></tr>
</table>
<p><b>Toggles &gt; Weather</b> shows or hides the weather on the map.</p>
""")

page("units.html", """
<p>The units of the default unit database. Moves is the movement points per turn; hits is how much
damage the unit takes; the best attack is its strength against the target it is best at.</p>
@UNITS@
<p>Ground units move on land; sea units on water; aircraft must return to a city or carrier;
orbital units are launched from a spaceport. See <a href="unit_classes.html">Unit Classifications</a>.</p>
""")

page("guide.html", """
<p>The User's Guide explains the program's screens and controls.</p>
<ul>
<li><a href="main_menu.html">Main Menu Help</a></li>
<li><a href="game_setup.html">Game Setup Interface</a></li>
<li><a href="play_interface.html">Game Play Interface</a></li>
<li><a href="unit_processing.html">Unit Processing, Queue and Control</a></li>
<li><a href="unit_actions.html">Unit Actions</a></li>
<li><a href="unit_orders.html">Unit Orders</a></li>
<li><a href="info_window.html">Information Window</a></li>
<li><a href="network.html">Network Play</a></li>
<li><a href="hot_keys.html">Default Hot Keys</a></li>
<li><a href="questions.html">Common Questions</a></li>
</ul>
""")

page("main_menu.html", """
<p>The main menu is the first screen. Its menus:</p>
<table>
<tr><th>Menu</th><th>Items</th></tr>
<tr><td>Program</td><td>Exit ends the program.</td></tr>
<tr><td>Play</td><td>Setup New Game, Load Saved Game, the most recent games, Remote Connect (join a game on another computer).</td></tr>
<tr><td>Editors</td><td>The map and scenario editor, the unit and terrain database editors and the AI registry.</td></tr>
<tr><td>Preferences</td><td>Window state, display settings, intro music, mute, key bindings, auto saving, hosting, remote and e-mail play, the game viewer and the colour palette.</td></tr>
<tr><td>Players</td><td>Your preferences and statistics, the preferences of new players and the default remote player.</td></tr>
<tr><td>Help</td><td>About Quorvale, Tutorials, The Manual, the Rules, the Units and the User's Guide.</td></tr>
</table>
<p>The banner at the top types hints and sayings; click it while a hint shows to read more about it.</p>
<h2>The database editors</h2>
<p>The unit and terrain database editors make your own rules: each database lives in a folder of its
own under Data/DB/Unit or Data/DB/Terr, with its UnitDB.ini or TerrDB.ini and its pictures and sounds.
Save As copies the database with its pictures and sounds into a new folder; Merge adds the unit types or
terrain categories of another database (types whose id is taken get a new second letter). The Battle Odds
window of the unit database editor shows the chance of one attack and, with Battle Calc, the outcome of
10,000 simulated battles.</p>
<p><b>Lock codes.</b> Data &gt; Set DB Lock Code... gives a saved database a number that Save then asks
for, so that an important database is not overwritten by accident. The code guards saving in this
program only: it is not a password and does not protect the file, which anyone can still edit by hand
in a text editor. Save As always writes its copy without a lock code.</p>
<p>The AI registry lists the computer players the game knows. To add one, drop its plug-in file on the
list: it is checked first, then copied into the program's folder under its own name.</p>
""")

page("game_setup.html", """
<p>The set-up screen prepares a game. Its menus:</p>
<ul>
<li><b>Maps/Scenarios</b>: a random map, a map file or a scenario file.</li>
<li><b>Opponents</b>: Solitaire Play (computer players on this computer), Email Play or Network Play.</li>
<li><b>Game Configurations</b>: load or save the rules of the game (victory conditions, what is
visible at the start, production and supply rules) and choose the default configuration.</li>
</ul>
<p>For each seat choose a human or a computer player, its name and colours. Then start the game.</p>
""")

page("play_interface.html", """
<p>The play screen shows the map, a status bar at the top, a mini map and the information window.</p>
<ul>
<li><b>Program</b>: back to the main menu, saving, auto saving.</li>
<li><b>Intel</b>: unit information, battle odds, recon and combat reports, unit, city, producer and
enemy reports, the strategic map.</li>
<li><b>Decisions</b>: resign, abdicate or end the game.</li>
<li><b>Toggles</b>: what the map shows (moved units, readiness, weather, city names, map tool tips ...).</li>
<li><b>Zoom</b>: six zoom levels and centring on the cursor.</li>
<li><b>Control</b>: group selection, quick order points, showing a unit's path, Break and Continue.</li>
<li><b>Queue Sorting</b>, <b>Queue Rules</b> and <b>Processing Pauses</b>: how units come up for orders
(<a href="unit_processing.html">Unit Processing</a>).</li>
</ul>
<p>The status bar shows messages; Keypad + and - step through earlier ones.</p>
""")

page("unit_processing.html", """
<p>At the start of your turn the game walks through your units. Units with standing orders carry
them out; the others join the queue of units waiting for orders. The cursor jumps to the first unit in
the queue; when you give it an order the next one comes up.</p>
<ul>
<li><b>Queue Sorting</b> decides the order: closest to or farthest from a place, most movement left,
units with or without orders first.</li>
<li><b>Queue Rules</b> leave out units you do not want to see: sentries, sleeping units, producers,
units building or dug in.</li>
<li><b>Processing Pauses</b> stop the walk when something needs you: a production report, an enemy
sighting, the end of the turn.</li>
</ul>
<p>Space ignores the current unit for this turn; Ctrl + Enter ends the turn.</p>
""")

page("unit_actions.html", """
<p>Unit actions are quick commands: a key press, a menu item or a button on the Actions tab of the
information window. The common ones:</p>
<table>
<tr><th>Action</th><th>What it does</th></tr>
<tr><td>Sentry</td><td>Waits until an enemy comes into sight.</td></tr>
<tr><td>Sleep</td><td>Waits until you wake it.</td></tr>
<tr><td>Rest/Repair</td><td>Mends damage in a city or aboard a carrier.</td></tr>
<tr><td>Dig-In</td><td>Improves the defence of a ground unit.</td></tr>
<tr><td>Explore</td><td>Moves on its own towards unknown squares.</td></tr>
<tr><td>Go Home</td><td>Returns to the nearest city.</td></tr>
<tr><td>Load, Unload</td><td>Boards or leaves a transport in the same square.</td></tr>
<tr><td>Build Road, Mine Operations</td><td>Engineers' work.</td></tr>
<tr><td>Launch, Re-Enter, Detonate</td><td>Orbital units.</td></tr>
<tr><td>Disband</td><td>Removes the unit.</td></tr>
</table>
<p>The keys are listed in <a href="hot_keys.html">Default Hot Keys</a>.</p>
""")

page("unit_orders.html", """
<p>Orders last several turns; actions are done at once. A unit keeps a queue of orders and carries out
one after the other at the start of each turn.</p>
<ul>
<li><b>Move to</b>: a path to a square, taken over as many turns as it needs.</li>
<li><b>Patrol</b>: a path walked again and again.</li>
<li><b>Order points</b>: squares on the map that hand new orders to units arriving there.</li>
</ul>
<p>Clear Orders (Insert) empties a unit's queue. <b>Toggles &gt; Cur. Unit Orders</b> draws the
current unit's path on the map.</p>
""")

page("info_window.html", """
<p>The information window beside the map shows the current square and its units. Its tabs show a
unit's details, its actions, a city's production and a constructor's work. Click a unit in the list to
make it current.</p>
""")

page("network.html", """
<p>Several people can play one game over a network. One computer hosts the game (Play &gt; Setup New
Game, Opponents &gt; Network Play); the others choose <b>Play &gt; Remote Connect</b> and enter the host's
address. <b>Preferences &gt; Game Hosting</b> and <b>Remote Play</b> hold the port and your defaults.
Games by e-mail save the game after each turn for you to send to the next player.</p>
""")

page("hot_keys.html", """
<p>The keys of the play screen as they are set when the game is installed. Change them with
<b>Preferences &gt; Key Bind Settings</b>.</p>
@HOTKEYS@
""")

page("questions.html", """
<dl>
<dt>How do I win against the computer?</dt>
<dd>Take as many cities as you can early, keep them building, and keep infantry with your armies to
take the enemy's cities. Read <a href="manual.html">The Manual</a>.</dd>
<dt>My aircraft disappeared.</dt>
<dd>It ran out of fuel. Aircraft must end within reach of a city or carrier.</dd>
<dt>My tank cannot take a city.</dt>
<dd>Armor destroys the defenders; only infantry takes the city.</dd>
<dt>A unit does not come up for orders.</dt>
<dd>It may be on sentry or asleep, or left out by the Queue Rules. Wake it, or check the rules
(<a href="unit_processing.html">Unit Processing</a>).</dd>
<dt>The tutorials appear at every start.</dt>
<dd>Tick "Do not show this dialog at startup." in the tutorials window. Help &gt; Tutorials still opens it.</dd>
<dt>The help does not open.</dt>
<dd>The help pages need a web browser. You can also open Data/help/index.html in the installation
folder yourself.</dd>
</dl>
""")

HINTS = [
    ("""<p>Most of what you need to win is in <a href="manual.html">The Manual</a>: setting up a game
against the computer, your first turns, fighting and winning. The tutorials (Help &gt; Tutorials) show the
same step by step.</p>"""),
    ("""<p>Ground units cross the sea aboard a transport; light units fly in an air transport.</p>
<ul>
<li>Move a unit onto the transport's square, or use <b>Load</b> when both stand in a city.</li>
<li><b>Load Till Full</b> keeps the transport waiting until it is full.</li>
<li><b>Unload</b> before moving sets units ashore at once; <b>Unload (Post Mv)</b> after the transport moved.</li>
<li><b>Unload Till Empty</b> sets everyone ashore.</li>
</ul>"""),
    ("""<p>Unit actions are single commands: Sentry, Sleep, Dig-In, Explore, Load ... Give them with a key,
from a menu or on the Actions tab of the information window. See <a href="unit_actions.html">Unit Actions</a>.</p>"""),
    ("""<p>A unit can hold several orders in its command queue: move here, then dig in, then wait. It carries
them out one after the other, turn by turn. See <a href="unit_orders.html">Unit Orders</a>.</p>"""),
    ("""<p>Quick Order Points (Control &gt; Quick Order Point) let you click squares one after another to
set a path for the current unit; erase a point with the matching key.</p>"""),
    ("""<p>Turn on <b>Toggles &gt; Map Tool-Tips</b>: resting the mouse on a square shows its terrain,
its units and what you know about them.</p>"""),
    ("""<p>Movement paths take a unit somewhere over several turns; patrol paths are walked again and
again. Set them with the mouse (Manual Move To, then click the points) or with the keys. See
<a href="movement.html">Unit Movement</a>.</p>"""),
    ("""<p>Each turn the game first carries out standing orders, then brings up the units without orders one
after another. Sorting and rules decide which come up and when. See
<a href="unit_processing.html">Unit Processing, Queue and Control</a>.</p>"""),
    ("""<p>Select Group (Control menu) lets you drag a box around many units and give all of them the same
action at once: sentry a whole army, or load every unit in a city.</p>"""),
]
for i, body in enumerate(HINTS):
    page("hint_%d.html" % (i + 1), body + '\n<p><a href="index.html">All help topics</a></p>')

PAGES["units.html"] = PAGES["units.html"].replace("@UNITS@", units_table())
PAGES["hot_keys.html"] = PAGES["hot_keys.html"].replace("@HOTKEYS@", hot_key_table())
