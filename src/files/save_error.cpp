/*
 * Turns the errno of a failed save into a message built from the program's text tables. The box
 * and the line on standard error both take their wording from SaveErrorText, which asks Reason for
 * the sentence that fits the error.
 */
#include "files/save_error.h"

#include <cerrno>

#include "files/file_values.h"
#include "platform/safe_write.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Places in the text tables; they must follow the order of the entries there, as nothing here
// checks them.
constexpr int kSaveFailed = 38;
constexpr int kAccessDenied = 39;
constexpr int kSharingViolation = 40;
constexpr int kErrorCaption = 0;
constexpr int kWriteProtected = 2;
constexpr int kFolder = 1;         // of g_TextFileAccess
constexpr int kNoRegularFile = 6;  // of g_TextFileAccess

std::string Reason(int error) {
    switch (error) {
        case EROFS:
            return g_TextEtsStatus[kWriteProtected];
        case EACCES:
        case EPERM:
            return g_TextLoadSave[kAccessDenied];
        case EBUSY:
        case ETXTBSY:
            return g_TextLoadSave[kSharingViolation];
        case EISDIR:
            return g_TextFileAccess[kFolder];
        case files::kNoRegularFile:
            return g_TextFileAccess[kNoRegularFile];
        default:
            // An empty reason makes SaveErrorText leave its line out.
            return {};
    }
}

}  // namespace

std::string SaveErrorText(int error, const std::string& path) {
    std::string text = g_TextLoadSave[kSaveFailed];
    if (!path.empty()) text += "\n\n" + path;
    const std::string reason = Reason(error);
    // Under a path the reason takes the next line; without one it needs the empty line itself.
    if (!reason.empty()) text += (path.empty() ? "\n\n" : "\n") + reason;
    return text;
}

void ShowSaveError(int error, const std::string& path) {
    ui::MessageRequest request;
    request.caption = g_TextEtsStatus[kErrorCaption];
    request.text = SaveErrorText(error, path);
    request.icon = ui::Icon::Error;
    ui::prompter().messageBox(request);
}

void NoteSaveError(int error, const std::string& path) {
    NoteOnStandardError(SaveErrorText(error, path));
}
