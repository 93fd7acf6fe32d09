/*
 * Answers requests for a file name and opens targets with the desktop's program. run_file_dialog
 * takes one of three routes: an installed hook, the built-in open dialog for an installation
 * folder with a player's counterpart, or Qt's dialog. The routes meet again at its end, where the
 * default extension and the must-exist rule are applied. The built-in dialog keeps its state in an
 * OpenState on the caller's stack, reaches it through the window's user data and refills its list
 * through show_folder when the folder or the type changes. The hooks are shared by the whole
 * process.
 */
#include "platform/gui/common_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/internal.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// A function-local static is built at first use, so a hook can be set even while other globals are
// still being initialised. An empty hook means that the real dialog runs.
FileDialogHook& file_hook() {
  static FileDialogHook h;
  return h;
}
ShellOpenHook& shell_hook() {
  static ShellOpenHook h;
  return h;
}

std::string with_default_ext(const std::string& path, const std::string& ext) {
  if (ext.empty()) return path;
  // Only the part after the last separator is searched for a dot, so a dotted folder does not
  // count: "/a.b/game" with either "txt" or ".txt" gives "/a.b/game.txt".
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.find('.') != std::string::npos) return path;
  return path + "." + (ext[0] == '.' ? ext.substr(1) : ext);
}

}  // namespace

std::vector<FileFilter> parse_file_filter(const std::string& filter) {
  std::vector<FileFilter> out;
  if (filter.find('\0') == std::string::npos && filter.find('|') != std::string::npos) {
    // "description|pattern|...", as some callers write the pairs.
    std::string pairs = filter;
    // "A|*.a" becomes "A", NUL, "*.a", NUL. As the text now holds a NUL, the nested call goes
    // straight to the pair loop and cannot recurse again.
    std::replace(pairs.begin(), pairs.end(), '|', '\0');
    pairs += '\0';
    return parse_file_filter(pairs);
  }
  if (filter.find('\0') == std::string::npos) {
    if (filter.empty()) return out;
    // "Player (*.qpf)" yields the pattern "*.qpf" and keeps the whole text as description. Without
    // a proper pair of brackets the pattern is "*", so all files match.
    std::size_t open = filter.rfind('('), close = filter.rfind(')');
    std::string pattern = open != std::string::npos && close != std::string::npos && close > open
                              ? filter.substr(open + 1, close - open - 1)
                              : "*";
    out.push_back({filter, pattern});
    return out;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < filter.size()) {
    std::size_t end = filter.find('\0', at);
    // A list that lacks its final NUL is still read; the rest of the text is its last part.
    if (end == std::string::npos) end = filter.size();
    if (end == at) break;  // a double NUL ends the list
    parts.push_back(filter.substr(at, end - at));
    at = end + 1;
  }
  // A description left without a pattern is dropped: five parts give two filters.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

std::string file_type_text(const FileFilter& type) {
  // A description that already ends with its patterns in brackets shows them once.
  std::string patterns = type.pattern;
  // Qt's name filters separate patterns with spaces, so "Images" with "*.bmp;*.png" gives "Images
  // (*.bmp *.png)".
  std::replace(patterns.begin(), patterns.end(), ';', ' ');
  const std::string& d = type.description;
  if (!d.empty() && d.back() == ')' && d.rfind('(') != std::string::npos) return d;
  return d + " (" + patterns + ")";
}

std::string type_extension(const FileFilter& type) {
  const std::string first = type.pattern.substr(0, type.pattern.find(';'));
  const std::size_t dot = first.rfind('.');
  // "*" has no dot and "*." has nothing after it; neither names an extension. "*.*" passes this
  // test and is turned down by the wildcard check below.
  if (dot == std::string::npos || dot + 1 >= first.size()) return {};
  const std::string ext = first.substr(dot);
  return ext.find_first_of("*?[") == std::string::npos ? ext : std::string();
}

FileDialogHook set_file_dialog_hook(FileDialogHook hook) {
  // The old hook is handed back so that a caller can put it in place again when done.
  FileDialogHook old = std::move(file_hook());
  file_hook() = std::move(hook);
  return old;
}

namespace {

// Qt's own dialog, for saving and for folders that have no player's twin.
std::optional<std::string> run_qt_file_dialog(const FileDialogRequest& req) {
  init_window_system();
  QWidget* parent = window_alive(req.owner) && req.owner->frame ? req.owner->frame->window() : nullptr;
  QFileDialog dlg(parent, QString::fromLatin1(req.title.c_str()));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(req.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt asks before overwriting unless told otherwise, so the question is switched off when the
  // flag is absent.
  if (req.save && !(req.flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!req.initial_dir.empty()) {
    // A folder of the installation opens on the player's own copy of it, made
    // on first use; the installation's shipped files are one click away.
    const std::string shipped = resolve_path(req.initial_dir);
    const std::string mine = user_path(req.initial_dir);
    if (mine != shipped) {
      make_directories(req.initial_dir);
      QList<QUrl> places = dlg.sidebarUrls();
      // Each place is put at the front, so the one added last comes first: the player's folder,
      // then the shipped one, then the usual places.
      places.prepend(QUrl::fromLocalFile(QString::fromStdString(shipped)));
      places.prepend(QUrl::fromLocalFile(QString::fromStdString(mine)));
      dlg.setSidebarUrls(places);
    }
    // The shipped folder serves as fallback when the player's one still does not exist after the
    // attempt to make it.
    dlg.setDirectory(QString::fromStdString(is_directory(mine) ? mine : shipped));
  }
  if (!req.file_name.empty()) dlg.selectFile(QString::fromLatin1(req.file_name.c_str()));
  QStringList filters;
  for (const FileFilter& f : parse_file_filter(req.filter)) filters << QString::fromLatin1(file_type_text(f).c_str());
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // filter_index counts from 1 and is clamped: with three filters 0 selects the first and 9 the
    // third. The list must not be empty here, or the clamp's bounds would be reversed.
    int index = std::clamp(req.filter_index, 1, static_cast<int>(filters.size())) - 1;
    dlg.selectNameFilter(filters[index]);
  }
  if (!req.default_ext.empty()) dlg.setDefaultSuffix(QString::fromLatin1(req.default_ext.c_str()));
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
    return dlg.selectedFiles().front().toStdString();
  return std::nullopt;
}

// The open dialog for a folder of the installation: one list of the
// installation's files and the player's own, the player's winning by name.
enum : int {
  IDC_OPEN_FOLDER = 1101,
  IDC_OPEN_MINE_LABEL = 1102,
  IDC_OPEN_MINE = 1103,
  IDC_OPEN_UP = 1104,
  IDC_OPEN_LIST = 1105,
  IDC_OPEN_NAME = 1106,
  IDC_OPEN_TYPE = 1107,
  IDC_OPEN_ELSEWHERE = 1108,
};
// Must differ from IDOK and IDCANCEL, since run_file_dialog tells the three outcomes apart by this
// value.
constexpr LResult kBrowseElsewhere = 3;
// The dialog posts this to itself to take the focus a second time.
constexpr unsigned kFocusName = WM_USER + 1;

constexpr DialogControl kOpenControls[] = {
    {"Static", -1, 7, 8, 42, 8, 0, "Look in:"},
    {"Static", IDC_OPEN_FOLDER, 52, 8, 214, 8, 0, ""},
    {"Button", IDC_OPEN_UP, 272, 6, 41, 14, BS_PUSHBUTTON | WS_TABSTOP, "Up"},
    {"Static", IDC_OPEN_MINE_LABEL, 7, 22, 42, 8, 0, "Yours in:"},
    {"Static", IDC_OPEN_MINE, 52, 22, 261, 8, 0, ""},
    {"ListBox", IDC_OPEN_LIST, 7, 35, 306, 112, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Static", -1, 7, 156, 48, 8, 0, "File name:"},
    {"Edit", IDC_OPEN_NAME, 58, 154, 186, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDOK, 252, 153, 61, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "Open"},
    {"Static", -1, 7, 174, 48, 8, 0, "Files of type:"},
    {"ComboBox", IDC_OPEN_TYPE, 58, 172, 186, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDCANCEL, 252, 171, 61, 14, BS_PUSHBUTTON | WS_TABSTOP, "Cancel"},
    {"Button", IDC_OPEN_ELSEWHERE, 252, 189, 61, 14, BS_PUSHBUTTON | WS_TABSTOP, "Elsewhere..."},
};
constexpr DialogTemplate kOpenDialog{IDD_OPEN_FILE, 320, 210, "MS Sans Serif", 8,
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU, "Open", kOpenControls};

struct OpenState {
  // Points at the caller's request, which therefore has to stay alive until the dialog has ended.
  const FileDialogRequest* request = nullptr;
  std::vector<FileFilter> filters;
  std::string folder;
  // Row n of the list box is entries[n]. The two are refilled together in show_folder, and a
  // selection is always turned back into an entry by its index.
  std::vector<FolderEntry> entries;
  std::string chosen;
};

std::string parent_folder(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos) return folder;
  // "/a/b" gives "/a" and "/a" gives "/". A name without a slash is returned as it is, so going up
  // from it stays put.
  return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// A path too long for its line loses its first folders: ".../Data/Games".
void set_path_text(Hwnd d, int id, const std::string& path) {
  Hwnd line = dialog_item(d, id);
  const int room = client_rect(line).width();
  std::string shown = path;
  std::size_t cut = 0;
  // Measured again after each cut. "/home/me/Data" is tried whole, then as ".../me/Data", then as
  // ".../Data"; when no further slash is left, the last attempt is shown even if it is too wide.
  while (window_text_size(line, shown).cx > room) {
    cut = path.find('/', cut + 1);
    if (cut == std::string::npos) break;
    shown = "..." + path.substr(cut);
  }
  set_window_text(line, shown);
}

void show_folder(Hwnd d, OpenState& s, const std::string& folder) {
  // The argument may be s.folder itself, as when the type changes; it is read once here and must
  // not be used after the assignment.
  s.folder = resolve_path(folder);
  while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
  const int type = combo_cur_sel(dialog_item(d, IDC_OPEN_TYPE));
  // With nothing selected in the type box the index is out of range and an empty pattern text is
  // passed on.
  const std::string patterns = type >= 0 && type < static_cast<int>(s.filters.size()) ? s.filters[type].pattern : "";
  s.entries = list_for_opening(s.folder, patterns);
  set_path_text(d, IDC_OPEN_FOLDER, s.folder);
  const std::string mine = user_path(s.folder);
  // Equal paths mean that the folder has no separate player's counterpart, so that line is blanked
  // and its label hidden.
  const bool twin = mine != s.folder;
  set_path_text(d, IDC_OPEN_MINE, twin ? mine : "");
  show_window(dialog_item(d, IDC_OPEN_MINE_LABEL), twin ? SW_SHOW : SW_HIDE);
  enable_window(dialog_item(d, IDC_OPEN_UP), s.folder != "/");
  Hwnd list = dialog_item(d, IDC_OPEN_LIST);
  list_box_reset(list);
  // The trailing slash is for display alone; the entry keeps the bare name, which is what
  // open_named compares with.
  for (const FolderEntry& e : s.entries) list_box_add_string(list, e.folder ? e.name + "/" : e.name);
}

// Opens what the name box or the list names: a folder is shown, a file ends
// the dialog. False when nothing was chosen.
bool open_named(Hwnd d, OpenState& s, const std::string& typed) {
  if (typed.empty()) return false;
  if (typed == "..") {
    show_folder(d, s, parent_folder(s.folder));
    return true;
  }
  std::string path;
  // Listed names come first because an entry carries its own path, which can lie in the player's
  // folder instead of the one shown.
  for (const FolderEntry& e : s.entries)
    if (e.name == typed) path = e.path;
  if (path.empty()) path = typed.front() == '/' ? typed : join_path(s.folder, typed);
  if (is_directory(path)) {
    // typed may refer to a name inside s.entries, which this call replaces, so it must not be read
    // afterwards.
    show_folder(d, s, path);
    set_dialog_item_text(d, IDC_OPEN_NAME, "");
    return true;
  }
  // A name typed without its extension is the chosen type's file, when the
  // name alone names none.
  if (!path_exists(path) && typed.find('.') == std::string::npos) {
    const int type = combo_cur_sel(dialog_item(d, IDC_OPEN_TYPE));
    // The selected type's extension has priority over the request's default one. It is added only
    // if that names an existing file; otherwise the path stays as typed.
    std::string ext = type >= 0 && type < static_cast<int>(s.filters.size()) ? type_extension(s.filters[type]) : "";
    if (ext.empty() && !s.request->default_ext.empty())
      ext = s.request->default_ext[0] == '.' ? s.request->default_ext : "." + s.request->default_ext;
    if (!ext.empty() && path_exists(path + ext)) path += ext;
  }
  path = path_for_reading(path);
  // Without the flag a missing file is accepted. With it the dialog stays open after the message,
  // so the name can be corrected.
  if ((s.request->flags & OFN_FILEMUSTEXIST) && !path_exists(path)) {
    message_box(d, file_error_text(path, ENOENT), s.request->title.empty() ? "Open" : s.request->title,
                MB_OK | MB_ICONWARNING);
    return false;
  }
  s.chosen = path;
  end_dialog(d, IDOK);
  return true;
}

LResult open_dialog_proc(Hwnd d, unsigned message, WParam wp, LParam lp) {
  // During WM_INITDIALOG the state comes in lp, because the user data is set only by that message.
  // A message that finds no state yet is answered with 0.
  auto* s = reinterpret_cast<OpenState*>(message == WM_INITDIALOG ? lp : window_user_data(d));
  if (!s) return 0;
  switch (message) {
    case WM_INITDIALOG: {
      set_window_user_data(d, lp);
      if (!s->request->title.empty()) set_window_text(d, s->request->title);
      Hwnd type = dialog_item(d, IDC_OPEN_TYPE);
      for (const FileFilter& f : s->filters) combo_add_string(type, file_type_text(f));
      if (!s->filters.empty())
        combo_set_cur_sel(type, std::clamp(s->request->filter_index, 1, static_cast<int>(s->filters.size())) - 1);
      set_dialog_item_text(d, IDC_OPEN_NAME, s->request->file_name);
      // Must follow the filling of the type box, whose selection decides which files are listed.
      show_folder(d, *s, s->request->initial_dir);
      // A name typed as the dialog opens goes into the name box: focused now,
      // and again once shown, since disabling its owner may take the focus.
      set_focus(dialog_item(d, IDC_OPEN_NAME));
      edit_set_selection(dialog_item(d, IDC_OPEN_NAME), 0, -1);
      post_message(d, kFocusName, 0, 0);
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      Hwnd list = dialog_item(d, IDC_OPEN_LIST);
      if (id == IDC_OPEN_LIST && code == LBN_SELCHANGE) {
        const int at = list_box_cur_sel(list);
        // Folders are not copied to the name box, so selecting one keeps the text already there.
        if (at >= 0 && at < static_cast<int>(s->entries.size()) && !s->entries[at].folder)
          set_dialog_item_text(d, IDC_OPEN_NAME, s->entries[at].name);
      } else if (id == IDC_OPEN_LIST && code == LBN_DBLCLK) {
        const int at = list_box_cur_sel(list);
        if (at >= 0 && at < static_cast<int>(s->entries.size())) open_named(d, *s, s->entries[at].name);
      } else if (id == IDC_OPEN_TYPE && code == CBN_SELCHANGE) {
        show_folder(d, *s, s->folder);
      } else if (id == IDC_OPEN_UP) {
        show_folder(d, *s, parent_folder(s->folder));
      } else if (id == IDOK) {
        const std::string typed = dialog_item_text(d, IDC_OPEN_NAME);
        const int at = list_box_cur_sel(list);
        // A typed name wins over the selected row. The row is used when the box is empty, which is
        // how a selected folder can be opened with the default button.
        if (typed.empty() && at >= 0 && at < static_cast<int>(s->entries.size()))
          open_named(d, *s, s->entries[at].name);
        else
          open_named(d, *s, typed);
      } else if (id == IDCANCEL) {
        end_dialog(d, IDCANCEL);
      } else if (id == IDC_OPEN_ELSEWHERE) {
        end_dialog(d, kBrowseElsewhere);
      }
      return 1;
    }
    case kFocusName:
      set_focus(dialog_item(d, IDC_OPEN_NAME));
      return 1;
    case WM_CLOSE:
      end_dialog(d, IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

// True for a folder of the installation whose files the player may have twins of.
bool has_players_twin(const std::string& folder) {
  return !folder.empty() && user_path(folder) != resolve_path(folder) && is_directory(folder);
}

}  // namespace

void register_open_file_template() { register_dialog_template(&kOpenDialog); }

std::optional<std::string> run_file_dialog(const FileDialogRequest& req) {
  std::optional<std::string> chosen;
  // A hook takes precedence over both dialogs, but its answer still passes the extension and
  // existence steps below.
  if (file_hook()) {
    chosen = file_hook()(req);
  } else if (!req.save && has_players_twin(req.initial_dir)) {
    init_window_system();
    OpenState state;
    state.request = &req;
    state.filters = parse_file_filter(req.filter);
    const LResult answer = dialog_box(kOpenDialog, window_alive(req.owner) ? req.owner : nullptr, open_dialog_proc,
                                      reinterpret_cast<LParam>(&state));
    if (answer == IDOK) {
      chosen = state.chosen;
    } else if (answer == kBrowseElsewhere) {
      FileDialogRequest elsewhere = req;
      // Browsing continues from the folder last shown, not from the one first asked for.
      elsewhere.initial_dir = state.folder;
      chosen = run_qt_file_dialog(elsewhere);
    }
  } else {
    chosen = run_qt_file_dialog(req);
  }
  if (!chosen || chosen->empty()) return std::nullopt;
  std::string path = with_default_ext(*chosen, req.default_ext);
  // Tested after the extension was added, because that is the name the caller receives.
  if (!req.save && (req.flags & OFN_FILEMUSTEXIST) && !path_exists(path)) return std::nullopt;
  return path;
}

ShellOpenHook set_shell_open_hook(ShellOpenHook hook) {
  ShellOpenHook old = std::move(shell_hook());
  shell_hook() = std::move(hook);
  return old;
}

bool shell_open(const std::string& target) {
  if (target.empty()) return false;
  if (shell_hook()) return shell_hook()(target);
  init_window_system();
  QString t = QString::fromStdString(target);
  // Text with "://" or a "mailto:" prefix is used as an address; anything else is taken as a local
  // file and mapped to its readable path first.
  QUrl url = t.contains("://") || t.startsWith("mailto:") ? QUrl(t) : QUrl::fromLocalFile(QString::fromStdString(path_for_reading(target)));
  return QDesktopServices::openUrl(url);
}

}  // namespace plat
