// The real message box behind plat::message_box once the window system runs.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/message_box.h"
#include "platform/gui/internal.h"

namespace plat {

namespace {

// A yes-no box has no answer for Escape and stays open; Qt would take "No".
class Box : public QMessageBox {
 public:
  // Here escape_answers is false for a plain MB_YESNO box and true for the other kinds, as
  // show_box passes it.
  Box(QWidget* parent, bool escape_answers) : QMessageBox(parent), m_escape_answers(escape_answers) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!m_escape_answers && e->matches(QKeySequence::Cancel)) {
      // Accepting the event stops Qt from passing the key on to the parent widget; returning here
      // keeps QMessageBox from closing the box.
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }

 private:
  bool m_escape_answers;
};

// Runs the box modally and returns the ID of the pressed button. The low four bits of flags choose
// the buttons and the next four the icon, so the two parts are masked apart before comparing.
int show_box(void* owner, const std::string& text, const std::string& caption, unsigned flags) {
  Hwnd o = static_cast<Hwnd>(owner);
  // An owner that is null, already destroyed or without a frame gives a box with no parent. The
  // window_alive test must come first because o->frame is read right after it.
  QWidget* parent = window_alive(o) && o->frame ? o->frame->window() : nullptr;
  unsigned kind = flags & 0xF;
  bool has_cancel = kind == MB_OKCANCEL || kind == MB_YESNOCANCEL;
  Box box(parent, kind != MB_YESNO);
  box.setText(QString::fromLatin1(text.c_str()).replace("\r\n", "\n"));
  box.setWindowTitle(QString::fromLatin1(caption.c_str()));
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Order matters: index 1 is taken as the second button for MB_DEFBUTTON2, and the last entry is
  // taken as Cancel when has_cancel is set.
  std::vector<std::pair<QPushButton*, int>> buttons;
  auto add = [&](QMessageBox::StandardButton b, int answer) { buttons.push_back({box.addButton(b), answer}); };
  switch (flags & 0xF) {
    case MB_OKCANCEL: add(QMessageBox::Ok, IDOK); add(QMessageBox::Cancel, IDCANCEL); break;
    case MB_YESNOCANCEL: add(QMessageBox::Yes, IDYES); add(QMessageBox::No, IDNO); add(QMessageBox::Cancel, IDCANCEL); break;
    case MB_YESNO: add(QMessageBox::Yes, IDYES); add(QMessageBox::No, IDNO); break;
    default: add(QMessageBox::Ok, IDOK); break;
  }
  // MB_YESNO with MB_DEFBUTTON2 gives index 1, the No button; an OK box has a single button, so
  // the flag falls back to index 0.
  std::size_t def = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[def].first);
  // Escape answers Cancel where there is one, OK in an OK box; a yes-no box ignores it.
  box.setEscapeButton(has_cancel ? buttons.back().first : (buttons.size() == 1 ? buttons[0].first : nullptr));
  box.exec();  // a nested loop: posted messages and timers keep being dispatched
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [b, answer] : buttons)
    if (b == clicked) return answer;
  // Reached when the box ended without one of its listed buttons being clicked.
  return has_cancel ? IDCANCEL : buttons[def].second;
}

}  // namespace

void install_message_box() { set_message_box_hook(show_box); }

// Presses a button from code while show_box is blocked in exec, so it has to run from the nested
// loop, for example from a timer or a posted message.
bool answer_message_box(int answer) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) {
    // With several visible boxes the last one in Qt's list wins, since the loop does not stop at
    // the first match.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  }
  if (!box) return false;
  QMessageBox::StandardButton want = QMessageBox::NoButton;
  switch (answer) {
    case IDOK: want = QMessageBox::Ok; break;
    case IDCANCEL: want = QMessageBox::Cancel; break;
    case IDYES: want = QMessageBox::Yes; break;
    case IDNO: want = QMessageBox::No; break;
    default: return false;
  }
  // Null when the box lacks that button, such as IDCANCEL on a yes-no box; the caller then gets
  // false and the box stays open.
  QAbstractButton* b = box->button(want);
  if (!b) return false;
  b->click();
  return true;
}

// True means the key was sent, not that the box closed: a yes-no box swallows it and stays open.
bool press_escape_in_message_box() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(box, &press);
  QApplication::sendEvent(box, &release);
  return true;
}

std::string shown_message_box_text() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  }
  return box ? box->text().toStdString() : std::string();
}

// Null stands both for no box and for a box without an owner.
Hwnd shown_message_box_owner() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  }
  return box && box->parentWidget() ? window_of(box->parentWidget()) : nullptr;
}

// Looks at the active modal widget alone, without the search through visible windows that the
// functions above fall back on; 0 means no box or no known default.
int shown_message_box_default() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return 0;
  QPushButton* d = box->defaultButton();
  switch (box->standardButton(d)) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
  }
}

}  // namespace plat
