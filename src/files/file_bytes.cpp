/*
 * Reads a file through files::readRegularFile and translates its outcome into a FileRefusal, which
 * is empty when the bytes were read.
 */
#include "files/file_bytes.h"

#include "platform/read_file.h"

FileRefusal ReadFileBytes(const std::string& path, long long maxBytes, std::string& bytes) {
    switch (files::readRegularFile(path, maxBytes, bytes)) {
        case files::ReadOutcome::Read:
            return {};
        case files::ReadOutcome::NotFound:
            return FileRefusal::Of(FileRefusal::Kind::NotFound);
        case files::ReadOutcome::Folder:
            return FileRefusal::Of(FileRefusal::Kind::Folder);
        case files::ReadOutcome::NotAFile:
            return FileRefusal::Of(FileRefusal::Kind::NotAFile);
        case files::ReadOutcome::TooLarge: {
            FileRefusal refusal = FileRefusal::Of(FileRefusal::Kind::FileTooLarge);
            // The limit goes along so that the refusal tells which size was exceeded.
            refusal.limit = maxBytes;
            return refusal;
        }
        // Leaves the switch, so an outcome without a case of its own ends as Unreadable too.
        case files::ReadOutcome::Unreadable:
            break;
    }
    return FileRefusal::Of(FileRefusal::Kind::Unreadable);
}
