// Stands in for the send engine until it exists: nothing could be sent.
#include "sync/load_save_page.h"

int CDialogLoadSave::SendParameters(int) {
    return -1;
}
