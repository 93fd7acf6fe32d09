#include "platform/gui/common_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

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
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.find('.') != std::string::npos) return path;
  return path + "." + (ext[0] == '.' ? ext.substr(1) : ext);
}

}  // namespace

std::vector<FileFilter> parse_file_filter(const std::string& filter) {
  std::vector<FileFilter> out;
  if (filter.find('\0') == std::string::npos) {
    if (filter.empty()) return out;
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
    if (end == std::string::npos) end = filter.size();
    if (end == at) break;  // a double NUL ends the list
    parts.push_back(filter.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

FileDialogHook set_file_dialog_hook(FileDialogHook hook) {
  FileDialogHook old = std::move(file_hook());
  file_hook() = std::move(hook);
  return old;
}

std::optional<std::string> run_file_dialog(const FileDialogRequest& req) {
  std::optional<std::string> chosen;
  if (file_hook()) {
    chosen = file_hook()(req);
  } else {
    init_window_system();
    QWidget* parent = window_alive(req.owner) && req.owner->frame ? req.owner->frame->window() : nullptr;
    QFileDialog dlg(parent, QString::fromLatin1(req.title.c_str()));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(req.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (req.save && !(req.flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!req.initial_dir.empty()) {
      // A folder of the installation opens on the player's own copy of it, made
      // on first use; the installation's shipped files are one click away.
      const std::string shipped = resolve_path(req.initial_dir);
      const std::string mine = user_path(req.initial_dir);
      if (mine != shipped) {
        make_directories(req.initial_dir);
        QList<QUrl> places = dlg.sidebarUrls();
        places.prepend(QUrl::fromLocalFile(QString::fromStdString(shipped)));
        places.prepend(QUrl::fromLocalFile(QString::fromStdString(mine)));
        dlg.setSidebarUrls(places);
      }
      dlg.setDirectory(QString::fromStdString(is_directory(mine) ? mine : shipped));
    }
    if (!req.file_name.empty()) dlg.selectFile(QString::fromLatin1(req.file_name.c_str()));
    QStringList filters;
    for (const FileFilter& f : parse_file_filter(req.filter)) {
      QString patterns = QString::fromLatin1(f.pattern.c_str()).replace(';', ' ');
      filters << QString::fromLatin1(f.description.c_str()) + " (" + patterns + ")";
    }
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      int index = std::clamp(req.filter_index, 1, static_cast<int>(filters.size())) - 1;
      dlg.selectNameFilter(filters[index]);
    }
    if (!req.default_ext.empty()) dlg.setDefaultSuffix(QString::fromLatin1(req.default_ext.c_str()));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      chosen = dlg.selectedFiles().front().toStdString();
  }
  if (!chosen || chosen->empty()) return std::nullopt;
  std::string path = with_default_ext(*chosen, req.default_ext);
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
  QUrl url = t.contains("://") || t.startsWith("mailto:") ? QUrl(t) : QUrl::fromLocalFile(QString::fromStdString(resolve_path(target)));
  return QDesktopServices::openUrl(url);
}

}  // namespace plat
