// Hands a file to the user's mail program: a new message with a subject and the
// file attached, through xdg-email. Tests replace the launcher with a hook, so
// that no mail program is ever started by them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace plat {

// Opens a new message with the subject and, when the file exists, the file
// attached. False when no mail program could be started.
bool send_mail(const std::string& attachment, const std::string& subject);

// Replaces send_mail's launcher; an empty hook restores xdg-email. Returns the
// previous hook.
using MailHook = std::function<bool(const std::string& attachment, const std::string& subject)>;
MailHook set_mail_hook(MailHook hook);

// Starts the program named by argv[0] (looked up in PATH) with the arguments,
// without a shell and without waiting for it to end. False when it cannot be
// started.
bool start_detached(const std::vector<std::string>& argv);

}  // namespace plat
