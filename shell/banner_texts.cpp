// The texts the main menu's banner types out: the introduction, nine hints and
// 51 sayings on war. The sayings and their sources are the game's own
// inventions (folk sayings of its imaginary lands and invented commanders).
#include <cstddef>

#include "shell/main_menu.h"

namespace {

// Lines are broken by hand with carriage return and line feed, as in the other texts here. The
// third line is not empty but made of ten spaces, so trimming the text would change what gets
// typed out.
constexpr const char* kIntroduction = "Harrowmoth Presents\r\nQuorvale\r\n          \r\nClick Here For The Manual";

// The number in each text is one more than its index: index 0 holds "Hint # 1". Moving an entry
// means renumbering its text. Every hint closes with the same invitation to click, and the blank
// lines before it, or at the start of the fourth hint, are part of the layout. The array size
// comes from the shared count: a surplus entry does not compile, while a missing one leaves a null
// pointer in the last place.
constexpr const char* kHints[kBannerHintCount] = {
    "Hint # 1: Read The Manual!\r\n\r\nThere is much that can be learned.\r\nClick Here For More Details",
    "Hint # 2: There are various ways units\r\ncan be loaded and unloaded\r\n\r\nClick Here For More Details",
    "Hint # 3: Unit Actions are quick commands you\r\ncan give to your units\r\nwith a key press, menu selection, or "
    "via the Actions Tab.\r\nClick Here For More Details",
    "\r\nHint # 4: Units can have multiple orders in their Command Queue.\r\n\r\nClick Here For More Details",
    "Hint # 5: Old style movement paths can be set up quickly\r\nusing the Quick Order Points Command.\r\n\r\nClick "
    "Here For More Details",
    "Hint # 6: Enabling Map Tool Tips helps you see more information about a square.\r\n\r\nClick Here For More "
    "Details",
    "Hint # 7: Movement Paths and Patrol Paths can be set up with the mouse or keyboard.\r\n\r\n\r\nClick Here For "
    "More Details",
    "Hint # 8: Understanding how units are processed each turn\r\nwill enable you to play faster and more "
    "efficently.\r\n\r\nClick Here For More Details",
    "Hint # 9: Group Actions allow you to give actions\r\nto large sets of units at once.\r\n\r\nClick Here For More "
    "Details",
};

// Each entry is the saying in quotation marks, a line break, and a last line that starts with "- "
// and names the source. A saying may hold a line break itself, as the one about the first and
// second shot does, so the source follows the last break and not the first. Long entries are split
// into neighbouring literals that the compiler joins. A comma lost between two entries would
// therefore merge them into one text, move the later ones down by one index and leave the last
// pointer null.
constexpr const char* kQuotations[kBannerQuotationCount] = {
    "\"The map is not the land,\r\nbut the general who ignores the map loses the land.\"\r\n- Saying of the Vell "
    "Cartographers",
    "\"Count your fuel before you count your victories.\"\r\n- Wing Commander Ilse Marrow, invented memoirs",
    "\"A city taken in haste is a city lost at leisure.\"\r\n- Proverb of the Harrowmoth Marches",
    "\"The slowest ship decides the speed of the fleet.\"\r\n- Old harbour saying of Quorvale",
    "\"Every road you build is a road your enemy may use.\"\r\n- Marshal Teodor Ansk, Notes on the Frontier",
    "\"Scouts are cheap. Surprises are not.\"\r\n- Barracks saying",
    "\"He who guards every square guards none.\"\r\n- Field Manual of the Grey Legion",
    "\"Weather has no allies.\"\r\n- Saying of the mountain garrisons",
    "\"An idle factory is a battle lost in advance.\"\r\n- Quartermaster Hedda Sorn",
    "\"Strike where the enemy must answer, not where he waits.\"\r\n- General Corvin Halt, Lectures at Brannock",
    "\"The first shot tells the enemy where you are.\r\nThe second tells him what you have.\"\r\n- Artillery "
    "school maxim",
    "\"A transport full of infantry is an invitation to a submarine.\"\r\n- Admiral Maren Tull",
    "\"Patience builds armies; impatience spends them.\"\r\n- Proverb of the river provinces",
    "\"Hold the high ground, and the rain falls on your enemy.\"\r\n- Old soldiers' saying",
    "\"A plan survives until the enemy moves. Have a second plan.\"\r\n- Colonel Ansel Vry, staff notes",
    "\"Supply lines are the veins of an army.\"\r\n- Quorvale staff college motto",
    "\"No fortress ever lost a battle by staying put.\r\nMany lost wars that way.\"\r\n- Marshal Teodor Ansk",
    "\"The sea is wide, but every ship must come home to port.\"\r\n- Fleet saying of the Sorrel Isles",
    "\"Know which of your cities you can lose.\"\r\n- General Corvin Halt",
    "\"Armour breaks lines; infantry holds them.\"\r\n- Field Manual of the Grey Legion",
    "\"A bomber without fighters is a guest without manners.\"\r\n- Wing Commander Ilse Marrow",
    "\"The enemy you cannot see is the one you must plan for.\"\r\n- Saying of the frontier scouts",
    "\"Victory belongs to the side that makes fewer mistakes.\"\r\n- Old tavern wisdom of Quorvale",
    "\"Do not buy what you cannot move.\"\r\n- Quartermaster Hedda Sorn",
    "\"Retreat is an order, not a defeat.\"\r\n- Colonel Ansel Vry",
    "\"Every unit has a job. Find it one.\"\r\n- Drill sergeant's saying",
    "\"Take the port and the fleet will follow.\"\r\n- Admiral Maren Tull",
    "\"Mountains are slow to cross and quick to defend.\"\r\n- Saying of the mountain garrisons",
    "\"A general who waits for certainty waits forever.\"\r\n- Marshal Teodor Ansk",
    "\"The best defence of a city is the army that never lets the enemy near it.\"\r\n- General Corvin Halt",
    "\"Cheap units win wars when there are enough of them.\"\r\n- Quorvale staff college saying",
    "\"One good engineer is worth a regiment of complaints.\"\r\n- Barracks saying",
    "\"Never let the enemy choose the field.\"\r\n- Field Manual of the Grey Legion",
    "\"The air is the roof of the battlefield. Own the roof.\"\r\n- Wing Commander Ilse Marrow",
    "\"A damaged unit in reserve is better than a dead unit in front.\"\r\n- Field surgeon's saying",
    "\"Spread out to find the enemy; gather to fight him.\"\r\n- Colonel Ansel Vry",
    "\"Forests hide armies and slow them in equal measure.\"\r\n- Saying of the Vell Cartographers",
    "\"The night is long for those who keep watch, and short for those who do not.\"\r\n- Sentry's proverb",
    "\"Treaties last as long as both sides find them useful.\"\r\n- Envoy Lisbet Grane, invented diaries",
    "\"Every turn you do not build is a turn your enemy does.\"\r\n- Quartermaster Hedda Sorn",
    "\"Guard your capital as you would guard your name.\"\r\n- Proverb of the Harrowmoth Marches",
    "\"The deep water keeps its secrets; so should your submarines.\"\r\n- Admiral Maren Tull",
    "\"Attack with three where the enemy has one.\"\r\n- General Corvin Halt",
    "\"An army marches on its roads as much as on its boots.\"\r\n- Marshal Teodor Ansk",
    "\"What the scout sees today, the general wins tomorrow.\"\r\n- Saying of the frontier scouts",
    "\"Do not fight the storm; wait it out and fight the enemy.\"\r\n- Old harbour saying of Quorvale",
    "\"The river is a wall to the one who lacks a bridge.\"\r\n- Saying of the river provinces",
    "\"A full queue of orders is a quiet mind.\"\r\n- Staff officer's saying",
    "\"Small victories, taken every turn, make a large one.\"\r\n- Colonel Ansel Vry",
    "\"Let the enemy come to your guns, not your guns to the enemy.\"\r\n- Artillery school maxim",
    "\"Win the war first; write the history afterwards.\"\r\n- Old tavern wisdom of Quorvale",
};

}  // namespace

// Like the two functions below, this hands out a pointer to a string literal. It stays valid for
// the whole run and must not be changed or freed. To travel as a heap text in a window message,
// whose receiver uses delete[], it has to be copied first.
const char* banner_introduction() { return kIntroduction; }
// The index counts from 0. With nine hints, 0 to 8 give a text, while -1 and 9 give an empty one,
// so a caller gets a printable string even for a bad index. This relies on every slot of the table
// being filled, since the range check does not look at the pointer itself.
const char* banner_hint(int index) { return index >= 0 && index < kBannerHintCount ? kHints[index] : ""; }
// Works as banner_hint does, against its own count: with 51 sayings the last valid index is 50,
// and 51 or a negative index gives an empty text. The two counts are separate, so an index chosen
// for one table must not be used for the other.
const char* banner_quotation(int index) {
  return index >= 0 && index < kBannerQuotationCount ? kQuotations[index] : "";
}
