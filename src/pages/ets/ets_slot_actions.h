#pragma once
// What the side panel of every page of one ETS slot does: rescan and read all stage
// memories, program the slot, erase it, and the captions of those buttons. The pages
// store their controls into the image first and refresh themselves through the
// function they hand over.
#include <functional>

class CKelvaneDlg;

// The erase mask of "Clear ETS" by firmware: everything from 1.56, the first five groups
// from 1.464, else the first four.
int EtsClearMask(double firmwareVersion);

// Read, Store and Defaults captions of the ETS pages ("Scan and Read ETS", "---",
// "Program ETS", "Clear ETS"), the three enabled only in service mode while connected.
void SetEtsSidePanelCaptions(CKelvaneDlg& mainDlg);

// "Scan and Read ETS": rescans every slot and reads the parameters, shows the result
// word, selects the last page again (Manual Move for none or Connect) and releases the
// button.
void EtsScanAndRead(CKelvaneDlg& mainDlg);

// "Program ETS" for a slot whose controls are already in the image: asks first when the
// serial number holds a '-', writes the slot and its user data (or erases them), rescans,
// and calls refresh when the rescan failed.
void EtsProgramSlot(CKelvaneDlg& mainDlg, int slot, const std::function<void()>& refresh);

// "Clear ETS": asks, erases the slot by EtsClearMask, rescans, and calls refresh when the
// rescan failed.
void EtsEraseSlot(CKelvaneDlg& mainDlg, int slot, const std::function<void()>& refresh);
