/*
 * Keeps menus as a tree of items and mirrors them in Qt menus and actions. The item's own flags
 * and text are the record; changes go there first and are then pushed to its action, if it has
 * been built. A triggered action climbs the owner links to the top menu, which either posts
 * WM_COMMAND to its window or, when it is the running popup, leaves the id for track_popup_menu to
 * pick up. Changes to the items of an attached bar rebuild the bar.
 */
#include "platform/gui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/internal.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"

namespace plat {

struct MenuItem {
  unsigned id = 0;
  unsigned flags = 0;
  std::string text;
  Hmenu sub = nullptr;
  // Null until the item is built. For a sub-menu this is the action belonging to its QMenu, so it
  // must not be deleted separately.
  QAction* action = nullptr;
};

struct MenuObject {
  bool bar = false;
  // Adding or deleting moves the elements, so a MenuItem pointer is good only until the next such
  // change.
  std::vector<MenuItem> items;
  QMenu* qmenu = nullptr;  // popups: built as items are added
  Hwnd window = nullptr;   // the window of the bar, or of a running popup
  Hmenu owner = nullptr;   // the menu this one is a sub-menu of
};

namespace {

// 0 stands for a popup closed without a choice.
unsigned g_popup_choice = 0;
Hmenu g_popup_running = nullptr;
Point g_popup_origin{-1, -1};

Hmenu top_of(Hmenu m) {
  while (m && m->owner) m = m->owner;
  return m;
}

// Posts rather than sends, so the window's handler runs after the Qt signal has returned and may
// freely change the menu.
void chosen(Hmenu m, unsigned id) {
  Hmenu top = top_of(m);
  if (top == g_popup_running) {
    g_popup_choice = id;
    return;
  }
  if (top && window_alive(top->window)) post_message(top->window, WM_COMMAND, make_wparam(static_cast<int>(id), 0), 0);
}

QString label(const std::string& text) {
  // "&" marks a mnemonic in both vocabularies; the tab keeps the key label.
  return QString::fromLatin1(text.c_str());
}

// Qt toggles a checkable action when it is triggered, so an unchecked item is left non-checkable:
// a click alone must not tick it. Without an action nothing is lost, as build_item applies the
// flags later.
void apply_state(MenuItem& it) {
  if (!it.action) return;
  it.action->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
  it.action->setCheckable(true);
  it.action->setChecked(it.flags & MF_CHECKED);
  if (!(it.flags & MF_CHECKED)) it.action->setCheckable(false);
}

void build(Hmenu m, QWidget* into);

// Builds the Qt side of one item of menu m into a QMenu or QMenuBar.
void build_item(Hmenu m, MenuItem& it, QWidget* into) {
  auto* qm = qobject_cast<QMenu*>(into);
  auto* bar = qobject_cast<QMenuBar*>(into);
  if (it.flags & MF_SEPARATOR) {
    it.action = qm ? qm->addSeparator() : bar->addSeparator();
    return;
  }
  if (it.sub) {
    // A sub-menu's QMenu is built once and added again on later rebuilds of the bar, so the
    // actions inside it stay valid.
    if (!it.sub->qmenu) {
      it.sub->qmenu = new QMenu;
      build(it.sub, it.sub->qmenu);
    }
    it.sub->qmenu->setTitle(label(it.text));
    it.action = qm ? qm->addMenu(it.sub->qmenu) : bar->addMenu(it.sub->qmenu);
  } else {
    auto* a = new QAction(label(it.text), into);
    // The handler takes the id by value: a reference to the item would dangle once the vector
    // moves it.
    unsigned id = it.id;
    QObject::connect(a, &QAction::triggered, [m, id]() { chosen(m, id); });
    into->addAction(a);
    it.action = a;
  }
  apply_state(it);
}

void build(Hmenu m, QWidget* into) {
  for (MenuItem& it : m->items) build_item(m, it, into);
}

// By position, only m itself is looked at. By id, the search goes depth first through sub-menus
// and the first match wins; separators and items that open a sub-menu never match. The menu
// directly holding the item goes into in.
MenuItem* find_item(Hmenu m, unsigned item, unsigned flags, Hmenu* in = nullptr) {
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (in) *in = m;
    return &m->items[item];
  }
  for (MenuItem& it : m->items) {
    if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (in) *in = m;
      return &it;
    }
    if (it.sub)
      if (MenuItem* found = find_item(it.sub, item, flags, in)) return found;
  }
  return nullptr;
}

void rebuild_bar(Hwnd w) {
  if (!window_alive(w) || !w->menu_bar || !w->menu) return;
  w->menu_bar->clear();
  // Clearing the bar takes its actions off, so the pointers of the top level are dropped before
  // new ones are made.
  for (MenuItem& it : w->menu->items) it.action = nullptr;
  build(w->menu, w->menu_bar);
}

void add_item(Hmenu m, MenuItem& it) {
  m->items.push_back(it);
  // Builds from the stored element, not from it, so that the action pointer lands in the copy the
  // menu keeps.
  if (m->qmenu) build_item(m, m->items.back(), m->qmenu);
}

}  // namespace

Hmenu create_menu() {
  init_window_system();
  auto* m = new MenuObject;
  m->bar = true;
  return m;
}
Hmenu create_popup_menu() {
  init_window_system();
  auto* m = new MenuObject;
  m->qmenu = new QMenu;
  return m;
}

// Detaches from a live window first, while m can still be read, so the window keeps no pointer to
// it. Sub-menus are destroyed too; their handles are dead afterwards.
void destroy_menu(Hmenu m) {
  if (!m) return;
  if (window_alive(m->window) && m->window->menu == m) set_menu(m->window, nullptr);
  for (MenuItem& it : m->items)
    if (it.sub) destroy_menu(it.sub);
  delete m->qmenu;
  delete m;
}

bool append_menu(Hmenu m, unsigned flags, std::uintptr_t id_or_sub, const std::string& text) {
  if (!m) return false;
  MenuItem it;
  it.flags = flags & ~MF_POPUP;
  it.text = text;
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<Hmenu>(id_or_sub);
    if (!it.sub) return false;
    it.sub->owner = m;
  } else {
    it.id = static_cast<unsigned>(id_or_sub);
  }
  add_item(m, it);
  // Only a bar needs this; a popup's QMenu already received the item in add_item.
  if (m->bar && window_alive(m->window)) rebuild_bar(m->window);
  return true;
}

// The flags carry both the way to look the item up and the new state. Returns the old MF_CHECKED
// bit, or -1 when there is no such item.
int check_menu_item(Hmenu m, unsigned item, unsigned flags) {
  MenuItem* it = find_item(m, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & MF_CHECKED);
  if (flags & MF_CHECKED) it->flags |= MF_CHECKED;
  else it->flags &= ~MF_CHECKED;
  apply_state(*it);
  return old;
}
int enable_menu_item(Hmenu m, unsigned item, unsigned flags) {
  MenuItem* it = find_item(m, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enable the item.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  apply_state(*it);
  return old;
}
int menu_item_state(Hmenu m, unsigned item, unsigned flags) {
  MenuItem* it = find_item(m, item, flags);
  if (!it) return -1;
  unsigned s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  if (it->sub) s |= MF_POPUP;
  return static_cast<int>(s);
}
bool modify_menu_text(Hmenu m, unsigned item, unsigned flags, const std::string& text) {
  MenuItem* it = find_item(m, item, flags);
  if (!it) return false;
  it->text = text;
  if (it->action) it->action->setText(label(text));
  return true;
}
bool delete_menu_item(Hmenu m, unsigned item, unsigned flags) {
  Hmenu in = nullptr;
  MenuItem* it = find_item(m, item, flags, &in);
  if (!it || !in) return false;
  if (it->action) {
    if (in->qmenu) in->qmenu->removeAction(it->action);
    // A plain item's action is deleted here; a sub-menu's goes with its QMenu in destroy_menu.
    if (!it->sub) delete it->action;
  }
  if (it->sub) destroy_menu(it->sub);
  in->items.erase(in->items.begin() + (it - in->items.data()));
  Hmenu top = top_of(in);
  if (top && top->bar && window_alive(top->window)) rebuild_bar(top->window);
  return true;
}
int menu_item_count(Hmenu m) { return m ? static_cast<int>(m->items.size()) : -1; }
unsigned menu_item_id(Hmenu m, int pos) {
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return 0xFFFFFFFF;
  const MenuItem& it = m->items[static_cast<std::size_t>(pos)];
  // Sub-menus and separators have no id and give the same answer as a position out of range.
  return it.sub || (it.flags & MF_SEPARATOR) ? 0xFFFFFFFF : it.id;
}
std::string menu_item_text(Hmenu m, unsigned item, unsigned flags) {
  MenuItem* it = find_item(m, item, flags);
  return it ? it->text : std::string();
}
Hmenu sub_menu(Hmenu m, int pos) {
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<std::size_t>(pos)].sub;
}

void attach_menu_bar(Hwnd w, Hmenu m) {
  // A window whose frame is also its client area has no place for a bar.
  if (!window_alive(w) || !w->frame || w->frame == w->widget) return;
  if (!w->menu_bar) {
    w->menu_bar = new QMenuBar(w->frame);
    static_cast<QVBoxLayout*>(w->frame->layout())->insertWidget(0, w->menu_bar);
  }
  w->menu = m;
  // A dialog's template gives its client size: the bar is added above it, as
  // the system's dialog manager does, instead of taking room from the controls.
  const int grown = w->menu_bar->property("quorvale_grown").toInt();
  if (m) {
    m->window = w;
    rebuild_bar(w);
    // Taken before the bar shows: on a shown dialog its layout gives the bar
    // room from the client at once.
    const int client_height = w->widget->height();
    w->menu_bar->show();
    // The added height is remembered so that changing menus does not grow the dialog twice and
    // removal undoes it exactly: a client of 200 with a bar of 22 makes the frame 222, and later
    // 222 - 22 = 200.
    if (w->is_dialog && !grown) {
      const int bar = w->menu_bar->sizeHint().height();
      w->frame->resize(w->frame->width(), client_height + bar);
      w->menu_bar->setProperty("quorvale_grown", bar);
    }
  } else {
    w->menu_bar->clear();
    w->menu_bar->hide();
    if (w->is_dialog && grown) {
      w->frame->resize(w->frame->width(), std::max(0, w->frame->height() - grown));
      w->menu_bar->setProperty("quorvale_grown", 0);
    }
  }
}

// The old menu is returned, not destroyed. Its window link is cleared before attaching, because m
// may be the same menu and must end up linked.
Hmenu set_menu(Hwnd w, Hmenu m) {
  if (!window_alive(w)) return nullptr;
  Hmenu old = w->menu;
  if (old) old->window = nullptr;
  attach_menu_bar(w, m);
  return old;
}
Hmenu window_menu(Hwnd w) { return window_alive(w) ? w->menu : nullptr; }
void draw_menu_bar(Hwnd w) { rebuild_bar(w); }

// Blocks until the popup closes. The globals are saved and put back because a handler run by the
// nested loop may open another popup.
int track_popup_menu(Hmenu m, unsigned flags, int x, int y, Hwnd w) {
  if (!m || !m->qmenu) return 0;
  Hmenu saved_running = g_popup_running;
  unsigned saved_choice = g_popup_choice;
  const Point saved_origin = g_popup_origin;
  g_popup_running = m;
  g_popup_origin = Point{x, y};
  g_popup_choice = 0;
  m->window = w;
  // exec runs a nested loop in which posted messages and timers keep being dispatched.
  m->qmenu->exec(QPoint(x, y));
  unsigned choice = g_popup_choice;
  g_popup_running = saved_running;
  g_popup_choice = saved_choice;
  g_popup_origin = saved_origin;
  // The nested loop may have destroyed the window, hence the checks. This is sent before the
  // command is posted, so the window learns first that the menu has ended.
  if (window_alive(w)) send_message(w, WM_EXITMENULOOP, 1, 0);
  if (flags & TPM_RETURNCMD) return static_cast<int>(choice);
  if (choice && window_alive(w)) post_message(w, WM_COMMAND, make_wparam(static_cast<int>(choice), 0), 0);
  return choice ? 1 : 0;
}

// The popup menu being shown, for tests that answer it.
Hmenu running_popup_menu() { return g_popup_running; }
Point running_popup_origin() { return g_popup_running ? g_popup_origin : Point{-1, -1}; }
bool choose_popup_item(unsigned id) {
  Hmenu m = g_popup_running;
  if (!m) return false;
  MenuItem* it = find_item(m, id, MF_BYCOMMAND);
  if (!it || !it->action || !it->action->isEnabled()) return false;
  // Triggering runs chosen at once, which records the id; closing then lets exec return with the
  // choice already made.
  it->action->trigger();
  m->qmenu->close();
  return true;
}
// Needs no open menu, but the item must be built and enabled; a bar's command is posted, so it has
// not been handled yet on return.
bool trigger_menu_item(Hmenu m, unsigned id) {
  MenuItem* it = find_item(m, id, MF_BYCOMMAND);
  if (!it || !it->action || !it->action->isEnabled()) return false;
  it->action->trigger();
  return true;
}

}  // namespace plat
