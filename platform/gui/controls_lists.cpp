// List boxes, combo boxes and list views.
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// Builds list boxes, combo boxes and list views out of Qt widgets and offers index-based functions
// to fill, read, search and select in them. create_list_control picks a builder by class name; the
// builder attaches the state, delegates and connections that turn Qt signals into messages for the
// parent. The other functions get the widget back from the handle and return an error value, an
// empty result or nothing when there is none. Those that add, remove or select rows block the
// widget's signals while they work, so the parent hears of user actions and not of its own calls.
// The caller's value for a row travels with the item under kDataRole, in column 0 for list views.
constexpr int kDataRole = Qt::UserRole + 1;
// Set only on owner-drawn list box items and holds the measured height in pixels. Its absence is
// meaningful: sizeHint and list_box_item_height then fall back to the height Qt computes.
constexpr int kHeightRole = Qt::UserRole + 2;

bool same_class(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

// Decides both the order of sorted insertion and the equality used by the find functions, so
// "Mint" and "mint" count as the same text in both.
int compare_nocase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

// State kept on the handle for list boxes and combo boxes. List views get none, so functions that
// need this record do not work on them.
struct ListData : ControlData {
  bool sorted = false;
  bool owner_draw = false;
  bool variable = false;
  // Height shared by the items of a fixed-height owner-drawn list box; 0 means the parent has not
  // been asked yet.
  int fixed_height = 0;
  // Scrollable width in pixels, remembered so that items inserted later get it too; 0 means none
  // was set.
  int h_extent = 0;
};

// Owner-drawn items of list and combo boxes ask the parent to measure and paint.
class OwnerDelegate : public QStyledItemDelegate {
 public:
  OwnerDelegate(Hwnd h, unsigned type, QObject* parent) : QStyledItemDelegate(parent), m_hwnd(h), m_type(type) {}
  // The parent paints into an image of the item's size, which is then copied into place. The base
  // class paint is not called, so the selection and focus look must come from the parent, guided
  // by the state bits.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    unsigned state = (opt.state & QStyle::State_Selected) ? unsigned{ODS_SELECTED} : 0u;
    if (opt.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    QImage img = owner_draw(m_hwnd, m_type, index.row(), state, opt.rect.size(),
                            index.data(kDataRole).value<qlonglong>());
    p->drawImage(opt.rect.topLeft(), img);
  }
  // The base hint supplies the width, including one set through the horizontal extent, and a
  // stored height replaces only the height. With an extent of 400 and a measured height of 20 the
  // item becomes 400 by 20.
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    QSize base = QStyledItemDelegate::sizeHint(opt, index);
    QVariant h = index.data(kHeightRole);
    if (h.isValid()) base.setHeight(h.toInt());
    return base;
  }

 private:
  Hwnd m_hwnd;
  unsigned m_type;
};

// Asks the parent synchronously for an item's height through a record on the stack, so the pointer
// is good only during the call. A parent that leaves the field alone, or a control without a
// parent, gives 16.
int measure_item(Hwnd h, unsigned type, int index, LParam data) {
  MeasureItemStruct mis;
  mis.ctl_type = type;
  mis.ctl_id = static_cast<unsigned>(h->id);
  mis.item_id = index;
  mis.item_height = 16;
  mis.item_data = data;
  if (h->parent) call_proc(h->parent, WM_MEASUREITEM, static_cast<WParam>(h->id), reinterpret_cast<LParam>(&mis));
  return static_cast<int>(mis.item_height);
}

QWidget* create_list_box(Hwnd h, unsigned style, QWidget* parent) {
  auto* l = new QListWidget(parent);
  auto d = std::make_unique<ListData>();
  d->sorted = style & LBS_SORT;
  d->owner_draw = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  d->variable = style & LBS_OWNERDRAWVARIABLE;
  // The insert and add functions refuse to work without this record, so it has to be in place
  // before the first string is added.
  h->data = std::move(d);
  l->setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::MultiSelection
                                                                     : QAbstractItemView::SingleSelection);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt may take one item's size for all when sizes are uniform, which would flatten the differing
  // heights of a variable owner-drawn list.
  l->setUniformItemSizes(!(style & LBS_OWNERDRAWVARIABLE));
  if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) l->setItemDelegate(new OwnerDelegate(h, ODT_LISTBOX, l));
  // Copied into the handlers below: without LBS_NOTIFY the parent hears of neither selection
  // changes nor double clicks.
  bool notify = style & LBS_NOTIFY;
  QObject::connect(l, &QListWidget::itemSelectionChanged, [h, notify]() {
    if (notify) notify_command(h, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, [h, notify](QListWidgetItem*) {
    if (notify) notify_command(h, LBN_DBLCLK);
  });
  notify_focus(h, l, LBN_SETFOCUS, LBN_KILLFOCUS, false);
  return l;
}

// A delegate paints only the entries of the drop-down list, so the closed box needs its own
// painting of the current item.
class OwnerCombo : public QComboBox {
 public:
  OwnerCombo(Hwnd h, QWidget* parent) : QComboBox(parent), m_hwnd(h) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QComboBox::paintEvent(e);
    // Leaves a 2 pixel border and 20 pixels at the right for the arrow, which the base class has
    // already drawn. A box of 120 by 24 gives the parent a picture of 98 by 20.
    QRect r = rect().adjusted(2, 2, -20, -2);
    // With nothing selected the parent is still asked to draw, with item index -1 and item data 0.
    QImage img = owner_draw(m_hwnd, ODT_COMBOBOX, currentIndex(), 0, r.size(),
                            currentIndex() >= 0 ? itemData(currentIndex(), kDataRole).value<qlonglong>() : 0);
    QPainter p(this);
    p.drawImage(r.topLeft(), img);
  }

 private:
  Hwnd m_hwnd;
};

QWidget* create_combo(Hwnd h, unsigned style, QWidget* parent) {
  bool owner = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
  QComboBox* c = owner ? new OwnerCombo(h, parent) : new QComboBox(parent);
  auto d = std::make_unique<ListData>();
  d->sorted = style & CBS_SORT;
  d->owner_draw = owner;
  h->data = std::move(d);
  // The low two bits hold the combo box kind as a number, not as separate flags, so they are
  // compared as a whole. A drop-down list, kind 3, is the one that stays without an edit field.
  unsigned kind = style & 0x3;
  c->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
  // Otherwise Qt would add the typed text as a new entry when the user presses Enter in the edit
  // field.
  c->setInsertPolicy(QComboBox::NoInsert);
  if (owner) c->setItemDelegate(new OwnerDelegate(h, ODT_COMBOBOX, c));
  // The activated signal comes only from a user's choice, also when the same entry is picked
  // again, unlike currentIndexChanged, which follows calls from code as well.
  QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [h](int) { notify_command(h, CBN_SELCHANGE); });
  if (c->isEditable())
    QObject::connect(c, &QComboBox::editTextChanged, [h](const QString&) { notify_command(h, CBN_EDITCHANGE); });
  notify_focus(h, c, CBN_SETFOCUS, CBN_KILLFOCUS, false);
  return c;
}

// List views: a tree of one level with columns.
class ListViewDelegate : public QStyledItemDelegate {
 public:
  ListViewDelegate(Hwnd h, QObject* parent) : QStyledItemDelegate(parent), m_hwnd(h) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    NotifyListViewCustomDraw cd;
    cd.draw_stage = CDDS_ITEMPREPAINT;
    cd.item = index.row();
    cd.subitem = 0;
    // The row's value is stored in column 0 only, so it is read from there whatever column is
    // being painted.
    cd.item_data = index.siblingAtColumn(0).data(kDataRole).value<qlonglong>();
    // Black on white stands unless the parent writes other colours into the record.
    cd.text_color = 0;
    cd.back_color = 0xFFFFFF;
    LResult r = notify_parent(m_hwnd, cd.hdr, NM_CUSTOMDRAW);
    // The second question goes out only if the answer to the first asks for it, and it reuses the
    // record. Colours set for the row therefore hold for the cell unless the parent changes them
    // again.
    if (r & CDRF_NOTIFYSUBITEMDRAW) {
      cd.draw_stage = CDDS_SUBITEMPREPAINT;
      cd.subitem = index.column();
      notify_parent(m_hwnd, cd.hdr, NM_CUSTOMDRAW);
    }
    QStyleOptionViewItem o = opt;
    // Selected cells keep the normal highlight; the parent's colours would otherwise hide the
    // selection.
    if (!(opt.state & QStyle::State_Selected)) {
      p->fillRect(opt.rect, to_qcolor(cd.back_color));
      o.palette.setColor(QPalette::Text, to_qcolor(cd.text_color));
      o.backgroundBrush = QBrush(to_qcolor(cd.back_color));
    }
    QStyledItemDelegate::paint(p, o, index);
  }

 private:
  Hwnd m_hwnd;
};

// Turns Qt's item pointer into the row index used in messages; -1 stands for no item.
int row_of(QTreeWidget* t, QTreeWidgetItem* it) { return it ? t->indexOfTopLevelItem(it) : -1; }

QWidget* create_list_view(Hwnd h, unsigned style, QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setRootIsDecorated(false);
  t->setItemsExpandable(false);
  t->setUniformRowHeights(true);
  // Starts without columns; list_view_insert_column adds them one at a time and counts from here.
  t->setColumnCount(0);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
  t->setItemDelegate(new ListViewDelegate(h, t));
  // A header that is not clickable emits no sectionClicked, so LVS_NOSORTHEADER also silences
  // LVN_COLUMNCLICK.
  t->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
  t->header()->setStretchLastSection(false);
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [h](int column) {
    NotifyListView nm;
    // A heading belongs to no row; the column clicked is in subitem.
    nm.item = -1;
    nm.subitem = column;
    notify_parent(h, nm.hdr, LVN_COLUMNCLICK);
  });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [h, t](QTreeWidgetItem* it, int column) {
    NotifyListView nm;
    nm.item = row_of(t, it);
    nm.subitem = column;
    nm.item_data = it ? it->data(0, kDataRole).value<qlonglong>() : 0;
    notify_parent(h, nm.hdr, NM_DBLCLK);
  });
  QObject::connect(t, &QTreeWidget::itemClicked, [h, t](QTreeWidgetItem* it, int column) {
    NotifyListView nm;
    nm.item = row_of(t, it);
    nm.subitem = column;
    nm.item_data = it ? it->data(0, kDataRole).value<qlonglong>() : 0;
    notify_parent(h, nm.hdr, NM_CLICK);
  });
  // The current item can also become none, for which the parent gets item -1 and data 0.
  QObject::connect(t, &QTreeWidget::currentItemChanged, [h, t](QTreeWidgetItem* now, QTreeWidgetItem*) {
    NotifyListView nm;
    nm.item = row_of(t, now);
    nm.new_state = 2;  // selected
    nm.item_data = now ? now->data(0, kDataRole).value<qlonglong>() : 0;
    notify_parent(h, nm.hdr, LVN_ITEMCHANGED);
  });
  notify_focus(h, t, NM_SETFOCUS, NM_KILLFOCUS, true);
  return t;
}

}  // namespace

// Returns null, with nothing created and the handle untouched, when the class is not one of these
// three. The class name is compared without regard to case.
QWidget* create_list_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent) {
  if (same_class(cls, WC_LISTBOX)) return create_list_box(h, style, parent);
  if (same_class(cls, WC_COMBOBOX)) return create_combo(h, style, parent);
  if (same_class(cls, WC_LISTVIEW)) return create_list_view(h, style, parent);
  return nullptr;
}

// List boxes.

int list_box_insert_string(Hwnd h, int index, const std::string& text) {
  auto* l = widget_as<QListWidget>(h);
  auto* d = data_as<ListData>(h);
  if (!l || !d) return LB_ERR;
  int n = l->count();
  if (index < 0 || index > n) index = n;
  auto* it = new QListWidgetItem(QString::fromLatin1(text.c_str()));
  it->setData(kDataRole, qlonglong{0});
  // Silences the list widget's own signals until the function returns. The model behind it still
  // reports the new row to the view, so the display stays up to date.
  QSignalBlocker block(l);
  l->insertItem(index, it);
  // The item must already be in the list here, since the view is asked for the height of its row.
  if (d->h_extent > 0) it->setSizeHint(QSize(d->h_extent, l->sizeHintForRow(index)));
  if (d->owner_draw) {
    // A variable list asks once for each item, at insertion. The item's data is still 0 then,
    // because callers can attach a value only after they have the index.
    if (d->variable) it->setData(kHeightRole, measure_item(h, ODT_LISTBOX, index, 0));
    else {
      // The first insertion measures item 0 and later ones reuse the answer, even after the list
      // has been emptied.
      if (!d->fixed_height) d->fixed_height = measure_item(h, ODT_LISTBOX, 0, 0);
      it->setData(kHeightRole, d->fixed_height);
    }
  }
  return index;
}

int list_box_add_string(Hwnd h, const std::string& text) {
  auto* l = widget_as<QListWidget>(h);
  auto* d = data_as<ListData>(h);
  if (!l || !d) return LB_ERR;
  int at = l->count();
  if (d->sorted) {
    QString t = QString::fromLatin1(text.c_str());
    // Walks past entries that sort before the text or equal it, so duplicates keep the order of
    // their arrival. Adding "mint" to "apple", "Mint", "pear" gives index 2. The result is sorted
    // only if the list was in order before.
    at = 0;
    while (at < l->count() && compare_nocase(l->item(at)->text(), t) <= 0) ++at;
  }
  return list_box_insert_string(h, at, text);
}

int list_box_delete_string(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (!l || index < 0 || index >= l->count()) return LB_ERR;
  QSignalBlocker block(l);
  // takeItem hands the item over to the caller, so it must be deleted here.
  delete l->takeItem(index);
  return l->count();
}
void list_box_reset(Hwnd h) {
  if (auto* l = widget_as<QListWidget>(h)) {
    QSignalBlocker block(l);
    l->clear();
  }
}
int list_box_count(Hwnd h) {
  auto* l = widget_as<QListWidget>(h);
  return l ? l->count() : LB_ERR;
}
std::string list_box_text(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (!l || index < 0 || index >= l->count()) return {};
  return l->item(index)->text().toLatin1().toStdString();
}
// Makes one item the whole selection, also in a multi-select list. An index out of range, -1
// included, clears the selection and returns LB_ERR, so that value after -1 is no failure.
int list_box_set_cur_sel(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (!l) return LB_ERR;
  QSignalBlocker block(l);
  l->clearSelection();
  if (index < 0 || index >= l->count()) {
    l->setCurrentRow(-1);
    return LB_ERR;
  }
  l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  l->scrollToItem(l->item(index));
  return index;
}
int list_box_cur_sel(Hwnd h) {
  auto* l = widget_as<QListWidget>(h);
  if (!l) return LB_ERR;
  auto sel = l->selectedItems();
  if (sel.isEmpty()) return LB_ERR;
  // The current row and the selection can differ in a multi-select list. The current row wins if
  // it is selected; otherwise one of the selected items is reported.
  if (l->currentItem() && l->currentItem()->isSelected()) return l->currentRow();
  return l->row(sel.front());
}
void list_box_set_sel(Hwnd h, int index, bool on) {
  auto* l = widget_as<QListWidget>(h);
  if (!l) return;
  QSignalBlocker block(l);
  for (int i = 0; i < l->count(); ++i)
    if (index < 0 || i == index) l->item(i)->setSelected(on);
}
bool list_box_selected(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  return l && index >= 0 && index < l->count() && l->item(index)->isSelected();
}
std::vector<int> list_box_selected_items(Hwnd h) {
  std::vector<int> out;
  auto* l = widget_as<QListWidget>(h);
  if (!l) return out;
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->isSelected()) out.push_back(i);
  return out;
}
void list_box_set_item_data(Hwnd h, int index, LParam data) {
  auto* l = widget_as<QListWidget>(h);
  if (l && index >= 0 && index < l->count()) l->item(index)->setData(kDataRole, qlonglong{data});
}
// Returns LB_ERR for a bad index, which a caller cannot tell from a stored value of the same
// number.
LParam list_box_item_data(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (!l || index < 0 || index >= l->count()) return LB_ERR;
  return static_cast<LParam>(l->item(index)->data(kDataRole).value<qlonglong>());
}
int list_box_find_exact(Hwnd h, const std::string& text) {
  auto* l = widget_as<QListWidget>(h);
  if (!l) return LB_ERR;
  QString t = QString::fromLatin1(text.c_str());
  for (int i = 0; i < l->count(); ++i)
    if (compare_nocase(l->item(i)->text(), t) == 0) return i;
  return LB_ERR;
}
void list_box_set_horizontal_extent(Hwnd h, int pixels) {
  auto* l = widget_as<QListWidget>(h);
  auto* d = data_as<ListData>(h);
  if (!l || !d) return;
  d->h_extent = pixels;
  // Items as wide as the extent make the view scroll that far.
  for (int i = 0; i < l->count(); ++i) {
    QSize s = l->item(i)->sizeHint();
    // An item without a size hint of its own reports a height of -1; the view's row height is used
    // then, so that only the width changes.
    l->item(i)->setSizeHint(QSize(pixels, s.height() > 0 ? s.height() : l->sizeHintForRow(i)));
  }
}
int list_box_horizontal_extent(Hwnd h) {
  auto* d = data_as<ListData>(h);
  return d ? d->h_extent : 0;
}
void list_box_set_top_index(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (l && index >= 0 && index < l->count()) l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}
int list_box_item_height(Hwnd h, int index) {
  auto* l = widget_as<QListWidget>(h);
  if (!l || index < 0 || index >= l->count()) return LB_ERR;
  QVariant v = l->item(index)->data(kHeightRole);
  return v.isValid() ? v.toInt() : l->sizeHintForRow(index);
}

// Combo boxes.

int combo_insert_string(Hwnd h, int index, const std::string& text) {
  auto* c = widget_as<QComboBox>(h);
  if (!c) return CB_ERR;
  if (index < 0 || index > c->count()) index = c->count();
  QSignalBlocker block(c);
  c->insertItem(index, QString::fromLatin1(text.c_str()));
  // Gives the entry a defined value of 0 until combo_set_item_data replaces it.
  c->setItemData(index, qlonglong{0}, kDataRole);
  // Qt selects the first entry put into an empty box by itself. This undoes it while signals are
  // still blocked, so the parent hears nothing of it.
  if (c->count() == 1) c->setCurrentIndex(-1);  // a new list has no selection
  return index;
}
int combo_add_string(Hwnd h, const std::string& text) {
  auto* c = widget_as<QComboBox>(h);
  auto* d = data_as<ListData>(h);
  if (!c || !d) return CB_ERR;
  int at = c->count();
  if (d->sorted) {
    QString t = QString::fromLatin1(text.c_str());
    // Same rule as for list boxes: equal texts go after those already there.
    at = 0;
    while (at < c->count() && compare_nocase(c->itemText(at), t) <= 0) ++at;
  }
  return combo_insert_string(h, at, text);
}
int combo_delete_string(Hwnd h, int index) {
  auto* c = widget_as<QComboBox>(h);
  if (!c || index < 0 || index >= c->count()) return CB_ERR;
  QSignalBlocker block(c);
  c->removeItem(index);
  return c->count();
}
void combo_reset(Hwnd h) {
  if (auto* c = widget_as<QComboBox>(h)) {
    QSignalBlocker block(c);
    c->clear();
  }
}
int combo_count(Hwnd h) {
  auto* c = widget_as<QComboBox>(h);
  return c ? c->count() : CB_ERR;
}
std::string combo_text(Hwnd h, int index) {
  auto* c = widget_as<QComboBox>(h);
  if (!c || index < 0 || index >= c->count()) return {};
  return c->itemText(index).toLatin1().toStdString();
}
// An index out of range clears the selection and returns CB_ERR, even when clearing was what the
// caller wanted.
int combo_set_cur_sel(Hwnd h, int index) {
  auto* c = widget_as<QComboBox>(h);
  if (!c) return CB_ERR;
  QSignalBlocker block(c);
  if (index < 0 || index >= c->count()) {
    c->setCurrentIndex(-1);
    return CB_ERR;
  }
  c->setCurrentIndex(index);
  return index;
}
int combo_cur_sel(Hwnd h) {
  auto* c = widget_as<QComboBox>(h);
  return c ? c->currentIndex() : CB_ERR;
}
void combo_set_item_data(Hwnd h, int index, LParam data) {
  auto* c = widget_as<QComboBox>(h);
  if (c && index >= 0 && index < c->count()) c->setItemData(index, qlonglong{data}, kDataRole);
}
LParam combo_item_data(Hwnd h, int index) {
  auto* c = widget_as<QComboBox>(h);
  if (!c || index < 0 || index >= c->count()) return CB_ERR;
  return static_cast<LParam>(c->itemData(index, kDataRole).value<qlonglong>());
}
int combo_find_exact(Hwnd h, const std::string& text) {
  auto* c = widget_as<QComboBox>(h);
  if (!c) return CB_ERR;
  QString t = QString::fromLatin1(text.c_str());
  for (int i = 0; i < c->count(); ++i)
    if (compare_nocase(c->itemText(i), t) == 0) return i;
  return CB_ERR;
}

// List views.

int list_view_insert_column(Hwnd h, int index, const std::string& text, int width, int format) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return -1;
  int n = t->columnCount();
  if (index < 0 || index > n) index = n;
  QTreeWidgetItem* head = t->headerItem();
  t->setColumnCount(n + 1);
  // Moves the heading texts from the right so that none is overwritten before it is copied.
  // Inserting X at 1 into A, B, C copies C to 3 and B to 2, then X takes 1.
  for (int c = n; c > index; --c) head->setText(c, head->text(c - 1));
  head->setText(index, QString::fromLatin1(text.c_str()));
  Qt::Alignment a = format == LVCFMT_CENTER ? Qt::AlignHCenter : format == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  head->setTextAlignment(index, a | Qt::AlignVCenter);
  t->setColumnWidth(index, width);
  return index;
}
bool list_view_delete_column(Hwnd h, int column) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || column < 0 || column >= t->columnCount()) return false;
  const int n = t->columnCount();
  QTreeWidgetItem* head = t->headerItem();
  // Closes the gap from the left, moving heading, alignment, width and cell texts, and then drops
  // the last column. Removing column 1 of A, B, C leaves A, C. Only the texts of the rows move, so
  // the caller's value under column 0 survives even the removal of column 0.
  for (int c = column; c + 1 < n; ++c) {
    head->setText(c, head->text(c + 1));
    head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c + 1)));
    t->setColumnWidth(c, t->columnWidth(c + 1));
    for (int i = 0; i < t->topLevelItemCount(); ++i) t->topLevelItem(i)->setText(c, t->topLevelItem(i)->text(c + 1));
  }
  t->setColumnCount(n - 1);
  return true;
}
int list_view_column_count(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  return t ? t->columnCount() : 0;
}
int list_view_column_width(Hwnd h, int column) {
  auto* t = widget_as<QTreeWidget>(h);
  return t && column >= 0 && column < t->columnCount() ? t->columnWidth(column) : 0;
}
// Only the full-row flag has an effect; the other bits are ignored. Without it a click selects a
// single cell instead of the row.
void list_view_set_extended_style(Hwnd h, unsigned ex) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return;
  t->setSelectionBehavior((ex & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  t->setAlternatingRowColors(false);
}
int list_view_insert_item(Hwnd h, int index, const std::string& text, LParam data) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return -1;
  int n = t->topLevelItemCount();
  if (index < 0 || index > n) index = n;
  auto* it = new QTreeWidgetItem;
  it->setText(0, QString::fromLatin1(text.c_str()));
  it->setData(0, kDataRole, qlonglong{data});
  QSignalBlocker block(t);
  t->insertTopLevelItem(index, it);
  return index;
}
void list_view_set_item_image(Hwnd h, int item, Himagelist list, int index) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || !list || item < 0 || item >= t->topLevelItemCount() || index < 0 ||
      index >= static_cast<int>(list->images.size()))
    return;
  // The icon size belongs to the whole view, so the list used last sets it for every row.
  t->setIconSize(QSize(list->cx, list->cy));
  QSignalBlocker block(t);
  // The icon gets its own pixmap, so the row does not depend on the image list afterwards.
  t->topLevelItem(item)->setIcon(0, QIcon(QPixmap::fromImage(list->images[static_cast<std::size_t>(index)])));
}
void list_view_set_item_text(Hwnd h, int item, int sub, const std::string& text) {
  auto* t = widget_as<QTreeWidget>(h);
  // Counting at least one column lets the first cell be set before any column has been inserted.
  if (!t || item < 0 || item >= t->topLevelItemCount() || sub < 0 || sub >= std::max(t->columnCount(), 1)) return;
  t->topLevelItem(item)->setText(sub, QString::fromLatin1(text.c_str()));
}
std::string list_view_item_text(Hwnd h, int item, int sub) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || item < 0 || item >= t->topLevelItemCount()) return {};
  return t->topLevelItem(item)->text(sub).toLatin1().toStdString();
}
bool list_view_delete_item(Hwnd h, int item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || item < 0 || item >= t->topLevelItemCount()) return false;
  QSignalBlocker block(t);
  delete t->takeTopLevelItem(item);
  return true;
}
void list_view_delete_all(Hwnd h) {
  if (auto* t = widget_as<QTreeWidget>(h)) {
    QSignalBlocker block(t);
    t->clear();
  }
}
int list_view_count(Hwnd h) {
  auto* t = widget_as<QTreeWidget>(h);
  return t ? t->topLevelItemCount() : 0;
}
// A bad row gives 0, the same as a row whose value is 0; list_view_count tells the two apart.
LParam list_view_item_data(Hwnd h, int item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || item < 0 || item >= t->topLevelItemCount()) return 0;
  return static_cast<LParam>(t->topLevelItem(item)->data(0, kDataRole).value<qlonglong>());
}
void list_view_set_item_data(Hwnd h, int item, LParam data) {
  auto* t = widget_as<QTreeWidget>(h);
  if (t && item >= 0 && item < t->topLevelItemCount()) t->topLevelItem(item)->setData(0, kDataRole, qlonglong{data});
}
void list_view_set_selected(Hwnd h, int item, bool on) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || item < 0 || item >= t->topLevelItemCount()) return;
  QSignalBlocker block(t);
  t->topLevelItem(item)->setSelected(on);
  // Moves the keyboard position to the row as well. The explicit Select flag adds to the
  // selection, where the default would replace the rows selected earlier in a multi-select list.
  if (on) t->setCurrentItem(t->topLevelItem(item), 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
// Meant to be called in a loop with the last result as the next start. With rows 1 and 4 selected,
// the calls from -1 give 1, then 4, then -1.
int list_view_next_selected(Hwnd h, int after) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return -1;
  for (int i = std::max(after + 1, 0); i < t->topLevelItemCount(); ++i)
    if (t->topLevelItem(i)->isSelected()) return i;
  return -1;
}
// Compares the stored values from the top, so the first of several equal ones is found.
int list_view_find_data(Hwnd h, LParam data) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return -1;
  for (int i = 0; i < t->topLevelItemCount(); ++i)
    if (t->topLevelItem(i)->data(0, kDataRole).value<qlonglong>() == data) return i;
  return -1;
}
void list_view_ensure_visible(Hwnd h, int item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (t && item >= 0 && item < t->topLevelItemCount()) t->scrollToItem(t->topLevelItem(item));
}
int list_view_hit_test(Hwnd h, Point p) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t) return -1;
  // The point counts from the top of the whole control, while itemAt wants viewport coordinates
  // below the headings. With headings 24 pixels high and no frame, y 30 becomes 6, and y 10
  // becomes -14, which the next check turns into -1.
  const QPoint vp = t->viewport()->mapFrom(t, QPoint(p.x, p.y));
  if (!t->viewport()->rect().contains(vp)) return -1;
  return row_of(t, t->itemAt(vp));
}
// Returns a new image list that belongs to the caller, or null for a bad row.
Himagelist list_view_create_drag_image(Hwnd h, int item) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || item < 0 || item >= t->topLevelItemCount()) return nullptr;
  QRect r = t->visualItemRect(t->topLevelItem(item));
  // A row without a visible area still gets a picture, one text line high.
  if (r.isEmpty()) r = QRect(0, 0, 100, t->fontMetrics().height() + 2);
  r.setLeft(0);
  // QRect's right edge is inclusive, hence the -1: a viewport 300 wide gives a right edge of 299.
  // Columns wider than the viewport keep their full width.
  r.setRight(std::max(r.right(), t->viewport()->width() - 1));
  const QPixmap pm = t->viewport()->grab(r);
  auto* list = new ImageListObject;
  list->cx = pm.width();
  list->cy = pm.height();
  list->images.push_back(pm.toImage().convertToFormat(QImage::Format_ARGB32));
  return list;
}
void list_view_sort(Hwnd h, ListCompare compare, LParam param) {
  auto* t = widget_as<QTreeWidget>(h);
  if (!t || !compare) return;
  QSignalBlocker block(t);
  // The rows leave the widget before sorting, so the view is empty while the compare function
  // runs. It must work from the two data values and param and not look rows up by index.
  std::vector<QTreeWidgetItem*> rows;
  while (t->topLevelItemCount() > 0) rows.push_back(t->takeTopLevelItem(0));
  // Turns the three-way answer into the less-than that the sort needs. Rows that compare equal
  // keep their earlier order, so sorting by one column and then by another leaves ties in the
  // first order.
  std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return compare(a->data(0, kDataRole).value<qlonglong>(), b->data(0, kDataRole).value<qlonglong>(), param) < 0;
  });
  for (QTreeWidgetItem* r : rows) t->addTopLevelItem(r);
}

}  // namespace plat
