// Tree views and tab controls.
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTransform>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// Puts tree views and tab strips on Qt widgets and reports user actions to the parent through
// notify_parent. A tree handle is the address of its QTreeWidgetItem, so the tree calls turn it
// back into a pointer and check that it belongs to the tree before working on it. Item data, the
// text callback flag and image numbers are stored in item roles, while a tab's image number is its
// tab data. TreeData and TabData, held by h->data, carry the image list and control-wide settings.
// Changes made by the program are mostly kept silent with QSignalBlocker or TreeData::quiet;
// tree_select is the exception and does notify.
constexpr int kDataRole = Qt::UserRole + 1;
// True while the item's text is to be fetched from the parent; tree_set_text turns it off.
constexpr int kCallbackRole = Qt::UserRole + 3;
// Image number as the program gave it, kept because a QIcon cannot tell which list entry it was
// made from.
constexpr int kImageRole = Qt::UserRole + 4;

bool same_class(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

// A null list or a number outside it gives an empty icon, so callers may pass -1 for "no image".
QIcon icon_of(Himagelist list, int index) {
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return {};
  return QIcon(QPixmap::fromImage(list->images[static_cast<std::size_t>(index)]));
}

// A vertical strip's tabs are as wide as their pictures and as long as they are high.
bool vertical_tabs(const QTabBar* t) { return t->shape() == QTabBar::RoundedWest; }

// images and drop are plain pointers to objects held elsewhere. While quiet is true, the expand
// and check handlers send nothing; the selection handler does not look at it.
struct TreeData : ControlData {
  Himagelist images = nullptr;
  QTreeWidgetItem* drop = nullptr;
  bool checkboxes = false;
  bool quiet = false;
};

// Items whose text comes from the parent through TVN_GETDISPINFO.
class TreeItem : public QTreeWidgetItem {
 public:
  explicit TreeItem(Hwnd h) : m_hwnd(h) {}
  // The fetched text is not stored, so each read of column 0 asks the parent again, whether for
  // painting, sorting or tree_text. The parent identifies the item by its handle or by item_data.
  QVariant data(int column, int role) const override {
    if (role == Qt::DisplayRole && column == 0 && QTreeWidgetItem::data(0, kCallbackRole).toBool()) {
      NotifyDispInfo di;
      di.tree_item = reinterpret_cast<Htreeitem>(const_cast<TreeItem*>(this));
      di.item_data = QTreeWidgetItem::data(0, kDataRole).value<qlonglong>();
      notify_parent(m_hwnd, di.hdr, TVN_GETDISPINFO);
      // Ends the string even if the parent filled the whole buffer.
      di.text[sizeof di.text - 1] = 0;
      return QString::fromLatin1(di.text);
    }
    return QTreeWidgetItem::data(column, role);
  }

 private:
  Hwnd m_hwnd;
};

// No table lies between handles and items, so a handle is good only as long as its item exists.
QTreeWidgetItem* item_of(Htreeitem h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
Htreeitem handle_of(QTreeWidgetItem* it) { return reinterpret_cast<Htreeitem>(it); }
// A null item gives 0, which lets the selection handler pass its items on unchecked.
LParam data_of(QTreeWidgetItem* it) { return it ? static_cast<LParam>(it->data(0, kDataRole).value<qlonglong>()) : 0; }

class TreeView : public QTreeWidget {
 public:
  TreeView(Hwnd h, QWidget* parent) : QTreeWidget(parent), m_hwnd(h) {}

 protected:
  // Dragging is the program's own: it gets TVN_BEGINDRAG and runs the drag itself.
  void startDrag(Qt::DropActions) override {
    // The base startDrag is not called, so Qt starts no drag of its own.
    QTreeWidgetItem* it = currentItem();
    if (!it) return;
    NotifyTreeView nm;
    nm.new_item = handle_of(it);
    nm.item_data = data_of(it);
    // Given relative to the tree widget, not its viewport, which is also what tree_hit_test
    // expects.
    QPoint p = mapFromGlobal(QCursor::pos());
    nm.drag_point = {p.x(), p.y()};
    notify_parent(m_hwnd, nm.hdr, TVN_BEGINDRAG);
  }

 private:
  Hwnd m_hwnd;
};

// Null gives false. TVI_ROOT is a marker rather than an item, so functions that accept it must
// sort it out before calling this, because the pointer is followed here.
bool item_belongs(QTreeWidget* t, QTreeWidgetItem* it) {
  return it && it->treeWidget() == t;
}

QWidget* create_tree(Hwnd h, unsigned style, QWidget* parent) {
  auto* t = new TreeView(h, parent);
  t->setHeaderHidden(true);
  t->setColumnCount(1);
  t->setRootIsDecorated(style & (TVS_LINESATROOT | TVS_HASBUTTONS));
  // Dragging has to be enabled for Qt to call startDrag; DragOnly keeps the tree from accepting
  // drops.
  t->setDragEnabled(true);
  t->setDragDropMode(QAbstractItemView::DragOnly);
  auto d = std::make_unique<TreeData>();
  d->checkboxes = style & TVS_CHECKBOXES;
  h->data = std::move(d);
  // Either item may be null, for instance before when nothing was current; its handle is then
  // null, and a null now also gives data 0.
  QObject::connect(t, &QTreeWidget::currentItemChanged, [h](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    NotifyTreeView nm;
    nm.old_item = handle_of(before);
    nm.new_item = handle_of(now);
    nm.item_data = data_of(now);
    notify_parent(h, nm.hdr, TVN_SELCHANGED);
  });
  // Qt reports an expansion after it has happened, so a refusal of TVN_ITEMEXPANDING is carried
  // out by undoing it. In that case TVN_ITEMEXPANDED is not sent.
  auto expand_change = [h, t](QTreeWidgetItem* it, bool expanded) {
    auto* d = data_as<TreeData>(h);
    if (!d || d->quiet) return;
    NotifyTreeView nm;
    nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
    nm.new_item = handle_of(it);
    nm.item_data = data_of(it);
    if (notify_parent(h, nm.hdr, TVN_ITEMEXPANDING)) {
      // Undoing the change makes Qt emit the opposite signal, which would come back here as a new
      // user action without quiet.
      d->quiet = true;
      it->setExpanded(!expanded);  // refused
      d->quiet = false;
      return;
    }
    notify_parent(h, nm.hdr, TVN_ITEMEXPANDED);
    (void)t;
  };
  QObject::connect(t, &QTreeWidget::itemExpanded, [expand_change](QTreeWidgetItem* it) { expand_change(it, true); });
  QObject::connect(t, &QTreeWidget::itemCollapsed, [expand_change](QTreeWidgetItem* it) { expand_change(it, false); });
  // Qt emits itemChanged for text, icon and background changes too, not just for check marks.
  // Functions that alter an item in the tree therefore block signals or set quiet, or a checkbox
  // tree would send a false TVN_ITEMCHECKED.
  QObject::connect(t, &QTreeWidget::itemChanged, [h](QTreeWidgetItem* it, int) {
    auto* d = data_as<TreeData>(h);
    if (!d || d->quiet || !d->checkboxes) return;
    NotifyTreeView nm;
    nm.new_item = handle_of(it);
    nm.item_data = data_of(it);
    nm.action = it->checkState(0) == Qt::Checked ? 1 : 0;
    notify_parent(h, nm.hdr, TVN_ITEMCHECKED);
  });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [h](QTreeWidgetItem* it, int) {
    NotifyTreeView nm;
    nm.new_item = handle_of(it);
    nm.item_data = data_of(it);
    notify_parent(h, nm.hdr, NM_DBLCLK);
  });
  return t;
}

// item_size starts out invalid, which means that tabs are sized by their contents.
struct TabData : ControlData {
  Himagelist images = nullptr;
  QSize item_size;
};

class TabBar : public QTabBar {
 public:
  TabBar(Hwnd h, QWidget* parent) : QTabBar(parent), m_hwnd(h) {}

 protected:
  QSize tabSizeHint(int index) const override {
    auto* d = data_as<TabData>(m_hwnd);
    // The program's size is given for a horizontal tab and is turned for a vertical strip: 80 by
    // 20 becomes 20 by 80. A zero or negative side makes it empty and leads to the sizes worked
    // out below.
    if (d && d->item_size.isValid() && !d->item_size.isEmpty()) {
      return shape() == QTabBar::RoundedWest ? d->item_size.transposed() : d->item_size;
    }
    // A vertical picture tab is as long as its picture, or shorter so that
    // the whole strip fits its window and nothing scrolls out of sight.
    if (shape() == QTabBar::RoundedWest && tabText(index).isEmpty() && !tabIcon(index).isNull()) {
      // iconSize is swapped for vertical strips, so its width is the picture's height. With
      // pictures 32 wide and 64 high, six tabs and a strip 300 high, fit is 300 / 6 - 1 = 49 and
      // the tab becomes 42 by 49. The floor of 16 wins over fit when there are very many tabs.
      const int fit = count() > 0 && height() > 0 ? height() / count() - 1 : iconSize().width();
      return QSize(iconSize().height() + 10, std::max(16, std::min(iconSize().width(), fit)));
    }
    return QTabBar::tabSizeHint(index);
  }
  // Down the side the style turns each tab's contents a quarter round; the
  // pictures of an image list are drawn upright in the middle of their tab.
  void paintEvent(QPaintEvent* e) override {
    auto* d = data_as<TabData>(m_hwnd);
    // Horizontal strips, and vertical ones without an image list, are left to Qt's own painting.
    if (shape() != QTabBar::RoundedWest || !d || !d->images) {
      QTabBar::paintEvent(e);
      return;
    }
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      // Without this the label step would draw the turned icon as well as the upright picture.
      opt.icon = QIcon();
      p.drawControl(QStyle::CE_TabBarTabShape, opt);
      if (!opt.text.isEmpty()) p.drawControl(QStyle::CE_TabBarTabLabel, opt);
      const int image = tabData(i).toInt();
      // A tab without a valid image number keeps its shape and text and gets no picture.
      if (image < 0 || image >= static_cast<int>(d->images->images.size())) continue;
      const QImage& picture = d->images->images[static_cast<std::size_t>(image)];
      const QRect r = tabRect(i);
      // A picture larger than its tab stays centred and starts outside it: 64 high in a tab 49
      // high gives an offset of (49 - 64) / 2 = -7.
      p.drawImage(QPoint(r.left() + (r.width() - picture.width()) / 2, r.top() + (r.height() - picture.height()) / 2),
                  picture);
    }
  }
  void tabLayoutChange() override {
    QTabBar::tabLayoutChange();
    // A strip that fills a page: its arrows stay beside the tabs, not down the page.
    if (shape() != QTabBar::RoundedNorth || count() == 0) return;
    // The first tab sets the row height: in a strip 200 high with tabs 24 high, an arrow taller
    // than 24 is cut to 24 and put at the top.
    const int row = tabRect(0).height();
    for (auto* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
      if (b->height() > row) b->setGeometry(b->x(), 0, b->width(), row);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The tab is looked up before the base handler runs, since TCN_SELCHANGING must go out while
    // the old tab is still current. A refusal skips the base handler, so the press neither selects
    // the tab nor sends NM_CLICK.
    int at = tabAt(e->position().toPoint());
    if (at >= 0 && at != currentIndex()) {
      NotifyHeader hdr;
      if (notify_parent(m_hwnd, hdr, TCN_SELCHANGING)) return;  // refused
    }
    QTabBar::mousePressEvent(e);
    // Every click on an item, also on the one already chosen.
    if (at >= 0) {
      NotifyHeader hdr;
      notify_parent(m_hwnd, hdr, NM_CLICK);
    }
  }

 private:
  Hwnd m_hwnd;
};

QWidget* create_tab(Hwnd h, unsigned style, QWidget* parent) {
  auto* t = new TabBar(h, parent);
  h->data = std::make_unique<TabData>();
  t->setShape((style & TCS_VERTICAL) ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
  // Keeps tabs at the size tabSizeHint gives instead of stretching them to fill the strip.
  t->setExpanding(false);
  // Tabs that do not fit a row are reached by the strip's arrows, in every style.
  if (!(style & TCS_VERTICAL)) t->setUsesScrollButtons(true);
  t->setElideMode(Qt::ElideNone);
  t->setDrawBase(true);
  // Also emitted by Qt when the program inserts, removes or selects tabs, so those functions block
  // signals to keep TCN_SELCHANGE for the user's changes.
  QObject::connect(t, &QTabBar::currentChanged, [h](int) {
    NotifyHeader hdr;
    notify_parent(h, hdr, TCN_SELCHANGE);
  });
  return t;
}

}  // namespace

// A null result means the class is neither a tree view nor a tab control.
QWidget* create_tree_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent) {
  if (same_class(cls, WC_TREEVIEW)) return create_tree(h, style, parent);
  if (same_class(cls, WC_TABCONTROL)) return create_tab(h, style, parent);
  return nullptr;
}

// Tree views.

namespace {
// Records the image number even if the list has no such entry, so tree_item_image returns what was
// set. The icon is made from the list in place at this moment, and a negative image clears it
// whatever selected_image says.
void set_item_icon(QTreeWidget* t, const TreeData* d, QTreeWidgetItem* it, int image, int selected_image) {
  it->setData(0, kImageRole, image);
  if (image < 0) {
    it->setIcon(0, QIcon());
    return;
  }
  QIcon icon = icon_of(d->images, image);
  // The second picture is added only when it differs; Qt shows it while the item is selected.
  if (selected_image >= 0 && selected_image != image)
    icon.addPixmap(icon_of(d->images, selected_image).pixmap(t->iconSize()), QIcon::Selected);
  it->setIcon(0, icon);
}
}  // namespace

Htreeitem tree_insert(Hwnd h, const TreeInsert& in) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  if (!t || !d) return nullptr;
  // A null parent and TVI_ROOT both mean the top level. A parent from another tree is rejected
  // before the new item is created.
  QTreeWidgetItem* parent = in.parent == TVI_ROOT || !in.parent ? nullptr : item_of(in.parent);
  if (parent && !item_belongs(t, parent)) return nullptr;
  auto* it = new TreeItem(h);
  // The item is filled in before it joins the tree, so these calls raise no itemChanged signal.
  it->setData(0, kDataRole, qlonglong{in.data});
  it->setData(0, kCallbackRole, in.text_callback);
  if (!in.text_callback) it->setText(0, QString::fromLatin1(in.text.c_str()));
  set_item_icon(t, d, it, in.image, in.selected_image);
  d->quiet = true;
  if (d->checkboxes) it->setCheckState(0, Qt::Unchecked);
  int count = parent ? parent->childCount() : t->topLevelItemCount();
  int at = count;
  if (in.after == TVI_FIRST) at = 0;
  else if (in.after == TVI_SORT) {
    // Walks past entries that are less than or equal to the new text, ignoring case: "pear" added
    // to "Apple", "Pear", "plum" lands at 2, after its equal. The walk stops at the first greater
    // text, so it relies on the siblings being in order already.
    at = 0;
    auto text_at = [&](int i) { return (parent ? parent->child(i) : t->topLevelItem(i))->text(0); };
    while (at < count && text_at(at).compare(it->text(0), Qt::CaseInsensitive) <= 0) ++at;
  } else if (in.after != TVI_LAST && in.after) {
    QTreeWidgetItem* after = item_of(in.after);
    // If the given item is not among these siblings, i is -1 and the new item goes to the end.
    int i = parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after);
    if (i >= 0) at = i + 1;
  }
  {
    // Holds back the widget's own signals; the model behind it still tells the view about the new
    // row.
    QSignalBlocker block(t);
    if (parent) parent->insertChild(at, it);
    else t->insertTopLevelItem(at, it);
  }
  d->quiet = false;
  return handle_of(it);
}

bool tree_delete(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  if (!t || !d) return false;
  // TVI_ROOT stands for the whole tree and has to be handled before the value is used as an item
  // pointer.
  if (item == TVI_ROOT) {
    tree_delete_all(h);
    return true;
  }
  QTreeWidgetItem* it = item_of(item);
  if (!item_belongs(t, it)) return false;
  if (d->drop == it) d->drop = nullptr;
  // Removing the current item makes Qt choose another one, which would otherwise send
  // TVN_SELCHANGED.
  QSignalBlocker block(t);
  // Takes the whole branch with it: the handles of the item and of everything below it are dead
  // afterwards.
  delete it;
  return true;
}
void tree_delete_all(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  if (!t || !d) return;
  // Cleared first, as the item it points to is about to be destroyed.
  d->drop = nullptr;
  QSignalBlocker block(t);
  t->clear();
}
Htreeitem tree_root(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  return t && t->topLevelItemCount() ? handle_of(t->topLevelItem(0)) : nullptr;
}
// Null and TVI_ROOT give the first top-level item, so a walk through the tree can start from
// either.
Htreeitem tree_child(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return nullptr;
  if (item == TVI_ROOT || !item) return tree_root(h);
  QTreeWidgetItem* it = item_of(item);
  return item_belongs(t, it) && it->childCount() ? handle_of(it->child(0)) : nullptr;
}
Htreeitem tree_next_sibling(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !item_belongs(t, it)) return nullptr;
  // Top-level items have no parent item, so their position and count come from the tree instead.
  QTreeWidgetItem* p = it->parent();
  int i = p ? p->indexOfChild(it) : t->indexOfTopLevelItem(it);
  int n = p ? p->childCount() : t->topLevelItemCount();
  if (i + 1 >= n) return nullptr;
  return handle_of(p ? p->child(i + 1) : t->topLevelItem(i + 1));
}
// Returns null for a top-level item as well as for a handle that is not in this tree.
Htreeitem tree_parent(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  return t && item_belongs(t, it) ? handle_of(it->parent()) : nullptr;
}
// Counts items on every level, including those inside collapsed branches.
int tree_count(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return 0;
  int n = 0;
  for (QTreeWidgetItemIterator it(t); *it; ++it) ++n;
  return n;
}
// Reads through TreeItem::data, so an item with callback text asks the parent here too.
std::string tree_text(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  return t && item_belongs(t, it) ? it->data(0, Qt::DisplayRole).toString().toLatin1().toStdString() : std::string();
}
void tree_set_text(Hwnd h, Htreeitem item, const std::string& text) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !item_belongs(t, it)) return;
  QSignalBlocker block(t);
  // With the flag still on, TreeItem::data would go on asking the parent and the new text would
  // not show.
  it->setData(0, kCallbackRole, false);
  it->setText(0, QString::fromLatin1(text.c_str()));
}
void tree_set_item_image(Hwnd h, Htreeitem item, int image, int selected_image) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !d || !item_belongs(t, it)) return;
  QSignalBlocker block(t);
  set_item_icon(t, d, it, image, selected_image);
}
// Gives -1 for a foreign handle, otherwise the number last set, which may itself be negative.
int tree_item_image(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !item_belongs(t, it)) return -1;
  const QVariant v = it->data(0, kImageRole);
  return v.isValid() ? v.toInt() : -1;
}
LParam tree_item_data(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  return t && item_belongs(t, it) ? data_of(it) : 0;
}
// Any code other than TVE_EXPAND collapses the item. The parent gets neither TVN_ITEMEXPANDING nor
// TVN_ITEMEXPANDED, and true means the item was found, not that its state changed.
bool tree_expand(Hwnd h, Htreeitem item, unsigned code) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !d || !item_belongs(t, it)) return false;
  d->quiet = true;
  it->setExpanded(code == TVE_EXPAND);
  d->quiet = false;
  return true;
}
bool tree_expanded(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  return t && item_belongs(t, it) && it->isExpanded();
}
// A null item clears the current one. Selecting the item that is already current sends nothing, as
// Qt reports only a change.
bool tree_select(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return false;
  QTreeWidgetItem* it = item ? item_of(item) : nullptr;
  if (it && !item_belongs(t, it)) return false;
  // Selecting from the program notifies as the original did (TVN_SELCHANGED).
  t->setCurrentItem(it);
  return true;
}
Htreeitem tree_selection(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  return t ? handle_of(t->currentItem()) : nullptr;
}
void tree_set_check(Hwnd h, Htreeitem item, bool on) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !d || !item_belongs(t, it)) return;
  // Keeps the program's own change from being reported as TVN_ITEMCHECKED.
  d->quiet = true;
  it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  d->quiet = false;
}
// An item that was not given a check state counts as unchecked.
bool tree_check(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  return t && item_belongs(t, it) && it->checkState(0) == Qt::Checked;
}
// Sorts one level only; the children move with their own branches beneath them. They are taken
// out, ordered and put back, with signals blocked so that the selection changes on the way are not
// reported.
void tree_sort_children(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return;
  QTreeWidgetItem* p = item == TVI_ROOT || !item ? nullptr : item_of(item);
  if (p && !item_belongs(t, p)) return;
  QSignalBlocker block(t);
  QTreeWidgetItem* current = t->currentItem();
  std::vector<QTreeWidgetItem*> kids;
  std::vector<bool> expanded;
  if (p) {
    while (p->childCount()) kids.push_back(p->takeChild(0));
  } else {
    while (t->topLevelItemCount()) kids.push_back(t->takeTopLevelItem(0));
  }
  // Case is ignored and equal texts keep their order: "b", "A", "B" becomes "A", "b", "B". Items
  // with callback text ask the parent during the comparisons.
  std::stable_sort(kids.begin(), kids.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return a->data(0, Qt::DisplayRole).toString().compare(b->data(0, Qt::DisplayRole).toString(), Qt::CaseInsensitive) < 0;
  });
  for (QTreeWidgetItem* k : kids) {
    if (p) p->addChild(k);
    else t->addTopLevelItem(k);
  }
  // Taking items out can move the current item elsewhere, so the earlier one is made current
  // again.
  if (current) t->setCurrentItem(current);
}
// Existing icons are not rebuilt, so the list should be set before items are given images. A null
// list leaves the icon size as it was.
void tree_set_image_list(Hwnd h, Himagelist list) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  if (!t || !d) return;
  d->images = list;
  if (list) t->setIconSize(QSize(list->cx, list->cy));
}
void tree_set_drop_highlight(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  auto* d = data_as<TreeData>(h);
  if (!t || !d) return;
  // A background change raises itemChanged, which a checkbox tree would report as TVN_ITEMCHECKED.
  QSignalBlocker block(t);
  // The old highlight is removed before the new one is set, so at most one item is marked by this
  // function at a time; a null item just clears it.
  if (d->drop && item_belongs(t, d->drop)) d->drop->setBackground(0, QBrush());
  d->drop = item && item_belongs(t, item_of(item)) ? item_of(item) : nullptr;
  if (d->drop) d->drop->setBackground(0, t->palette().highlight());
}
Htreeitem tree_drop_highlight(Hwnd h) {
  auto* d = data_as<TreeData>(h);
  return d ? handle_of(d->drop) : nullptr;
}
Htreeitem tree_hit_test(Hwnd h, Point p) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return nullptr;
  // The point is relative to the widget, while itemAt counts from the viewport inside its frame.
  // Empty space gives null.
  QPoint vp = t->viewport()->mapFrom(t, QPoint(p.x, p.y));
  return handle_of(t->itemAt(vp));
}
Rect tree_item_rect(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !item_belongs(t, it)) return {};
  QRect r = t->visualItemRect(it);
  // An item inside a collapsed branch has no area on screen, and the result is an empty Rect.
  if (r.isEmpty()) return {};
  r.moveTopLeft(t->viewport()->mapTo(t, r.topLeft()));
  // QRect::right() is the last pixel inside, while Rect ends one past it: left 10 and width 50
  // give 59 from Qt and 60 here.
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Makes a new one-picture list from the item as it is drawn now. It is not stored here, so the
// caller holds the sole pointer to it.
Himagelist tree_create_drag_image(Hwnd h, Htreeitem item) {
  auto* t = widget_as<QTreeWidget>(h);
  QTreeWidgetItem* it = item_of(item);
  if (!t || !item_belongs(t, it)) return nullptr;
  QRect r = t->visualItemRect(it);
  // An item that is not shown still yields a picture, taken from a strip 100 wide at the top left
  // of the viewport.
  if (r.isEmpty()) r = QRect(0, 0, 100, t->fontMetrics().height() + 2);
  QPixmap pm = t->viewport()->grab(r);
  auto* list = new ImageListObject;
  // Sizes come from the pixmap rather than from r, since on a scaled screen the grabbed picture
  // has more pixels.
  list->cx = pm.width();
  list->cy = pm.height();
  list->images.push_back(pm.toImage().convertToFormat(QImage::Format_ARGB32));
  return list;
}

// Tab controls.

int tab_insert_item(Hwnd h, int index, const std::string& text, int image) {
  auto* t = widget_as<QTabBar>(h);
  auto* d = data_as<TabData>(h);
  if (!t || !d) return -1;
  // A position outside the strip means the end; the position really used is returned.
  if (index < 0 || index > t->count()) index = t->count();
  // The first tab inserted becomes current at once, which would otherwise send TCN_SELCHANGE.
  QSignalBlocker block(t);
  int at = t->insertTab(index, QString::fromLatin1(text.c_str()));
  if (image >= 0) t->setTabIcon(at, icon_of(d->images, image));
  // Stored even when negative: unset tab data reads as 0, which would stand for the first picture.
  t->setTabData(at, image);
  return at;
}
int tab_count(Hwnd h) {
  auto* t = widget_as<QTabBar>(h);
  return t ? t->count() : 0;
}
std::string tab_text(Hwnd h, int index) {
  auto* t = widget_as<QTabBar>(h);
  return t && index >= 0 && index < t->count() ? t->tabText(index).toLatin1().toStdString() : std::string();
}
// Returns the tab that was current before, or -1 for a bad index. The parent is not told of the
// change.
int tab_set_cur_sel(Hwnd h, int index) {
  auto* t = widget_as<QTabBar>(h);
  if (!t || index < 0 || index >= t->count()) return -1;
  int old = t->currentIndex();
  QSignalBlocker block(t);
  t->setCurrentIndex(index);
  return old;
}
int tab_cur_sel(Hwnd h) {
  auto* t = widget_as<QTabBar>(h);
  return t ? t->currentIndex() : -1;
}
void tab_delete_all(Hwnd h) {
  auto* t = widget_as<QTabBar>(h);
  if (!t) return;
  QSignalBlocker block(t);
  while (t->count()) t->removeTab(0);
}
void tab_set_image_list(Hwnd h, Himagelist list) {
  auto* t = widget_as<QTabBar>(h);
  auto* d = data_as<TabData>(h);
  if (!t || !d) return;
  d->images = list;
  // Vertical strips turn their contents, so the icon size is swapped for them; tabSizeHint relies
  // on this swap.
  if (list) t->setIconSize(vertical_tabs(t) ? QSize(list->cy, list->cx) : QSize(list->cx, list->cy));
  // Icons are made again from the stored numbers, so the list may come before or after the tabs. A
  // null list empties them.
  for (int i = 0; i < t->count(); ++i) t->setTabIcon(i, icon_of(list, t->tabData(i).toInt()));
}
void tab_set_item_image(Hwnd h, int index, int image) {
  auto* t = widget_as<QTabBar>(h);
  auto* d = data_as<TabData>(h);
  // Setting the same number again returns early and causes no repaint.
  if (!t || !d || index < 0 || index >= t->count() || t->tabData(index).toInt() == image) return;
  t->setTabData(index, image);
  t->setTabIcon(index, image >= 0 ? icon_of(d->images, image) : QIcon());
  t->update();
}
int tab_item_image(Hwnd h, int index) {
  auto* t = widget_as<QTabBar>(h);
  return t && index >= 0 && index < t->count() ? t->tabData(index).toInt() : -1;
}
void tab_set_item_size(Hwnd h, int width, int height) {
  auto* t = widget_as<QTabBar>(h);
  auto* d = data_as<TabData>(h);
  if (!t || !d) return;
  // tabSizeHint reads this size; a zero or negative side returns the tabs to sizes based on their
  // contents.
  d->item_size = QSize(width, height);
  t->adjustSize();
  t->update();
}
Rect tab_item_rect(Hwnd h, int index) {
  auto* t = widget_as<QTabBar>(h);
  if (!t || index < 0 || index >= t->count()) return {};
  QRect r = t->tabRect(index);
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
Rect tab_scroll_button_rect(Hwnd h, bool forward) {
  auto* t = widget_as<QTabBar>(h);
  if (!t) return {};
  // The strip's own arrows, named so by the tab bar.
  auto* b = t->findChild<QToolButton*>(forward ? "ScrollRightButton" : "ScrollLeftButton");
  // isVisibleTo asks about the arrow relative to the strip, so an arrow in use counts even while
  // the strip itself is hidden. Without arrows the result is an empty Rect.
  if (!b || !b->isVisibleTo(t)) return {};
  const QRect r = b->geometry();
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace plat
