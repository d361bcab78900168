#pragma once
// What the two I/O port card pages share: three bit masks of one port edited through
// "PU"/"PD" pairs, inversion and preset boxes, the whole-image transfers on the side
// panel, "Clear to Zero", the right-click popup and the "Edit Labels" button; and the
// rules every I/O page applies to the port labels and to the loader controllers.
#include <functional>
#include <span>
#include <string>

#include "app/page_base.h"
#include "core/bounded_text.h"
#include "core/parameter_image.h"

// Controls both card pages have.
enum IoCardControl : int {
    IDC_IOCARD_EDIT_LABELS = 1288,
};

// The label a port's input or output shows: its text of at most 23 characters, or its
// number when the user gave it none.
std::string IoLabelText(const BoundedText<24>& label, int number);

// Loader controllers show their digital outputs and labels only in service mode.
bool IoLoaderLocked();

// The word a side-panel action of an I/O page shows on its button, which is then released:
// "OK." after success; after a failure, only while the error protocol is on, "---" when the
// user declined and ">ERROR!<" otherwise.
void FlashActionResult(ui::Dialog& mainDlg, int buttonId, bool ok, bool declined);

// The side-panel Read, Send or Store (|buttonId|) of a setup page over the whole parameter
// image, with its result word; |storePage| copies the page into the image before a send or
// store.
void RunWholeImageAction(ui::Dialog& mainDlg, int buttonId, const std::function<void()>& storePage);

// Where the controls of one card page are; index k of each list is bit k of its mask.
struct IoCardLayout {
    int card = 0;                        // 0 the I/O-1 port, 1 the Multi I/O port
    std::span<const int> pullUp;         // "PU" radios, bit k of Typ
    std::span<const int> pullDown;       // the matching "PD" radios
    std::span<const int> invert;         // bit k of InPol
    std::span<const int> presets;        // bit k of OutPreset; captioned with output label k
    std::span<const int> inputCaptions;  // captioned with input label k
    std::span<const int> blockPictures;  // follow the "PU" radios (pull-up / pull-down picture)
};

class IoCardPage : public PageBase {
  public:
    IoCardPage(int templateId, const IoCardLayout& layout) : PageBase(templateId), m_layout(layout) {}

    void RefreshPage();
    void StorePage();
    IoCardParams& Card() const { return g_IoCardParams[m_layout.card]; }

  protected:
    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;
    void OnPageDefaults() override;

    // Builds the window from the page's control table; the page then calls ConnectControls.
    void ConnectControls();
    // Whether the label boxes of this port can be used.
    virtual bool LabelsEnabled() const = 0;

  private:
    void ShowMasks();
    void StoreTyp();
    void StoreInPol();
    void StoreOutPreset();
    void ShowBlockPictures();
    void OnRightButton();
    void OnEditLabels();

    IoCardLayout m_layout;
};

// Pictures of a pull-up and a pull-down block.
enum IoCardPicture : int {
    kPicPullUp = 294,
    kPicPullDown = 295,
};
