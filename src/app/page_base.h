#pragma once
// What every page of the program has: one global object for the whole run, a child
// window of the main window created at start-up, a show hook that sets up the side
// panel, and answers to the side-panel messages.
#include <QPointer>
#include <string>
#include <vector>

#include "app/page_messages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

class CKelvaneDlg;

class PageBase {
  public:
    explicit PageBase(int templateId) : m_templateId(templateId) {}
    virtual ~PageBase() = default;
    PageBase(const PageBase&) = delete;
    PageBase& operator=(const PageBase&) = delete;

    // Creates the page's window as a hidden child of the main window.
    void Create(CKelvaneDlg* mainDlg);
    bool WindowExists() const { return !m_wnd.isNull(); }
    ui::Page* Window() const { return m_wnd; }
    int TemplateId() const { return m_templateId; }

    void Show();
    void Hide();

    // Stops a page timer the page recorded (its id member) and clears the record.
    void KillPageTimer(int& timerMember);

    // A key press or release on the page before its control gets it, or a key message
    // posted to the page; true when the page handled it. By default the page passes the main window's
    // keys on to it (ForwardKeyToMainWindow); a page with keys of its own handles them
    // here and forwards the rest.
    virtual bool PreTranslateMessage(const ui::KeyMessage& message);

    CKelvaneDlg* m_pMainDlg = nullptr;

  protected:
    // Called once when the page window has been created, to build its controls.
    virtual void OnInitDialog() {}
    // Called each time the page window becomes visible: side panel and poll state.
    virtual void OnPageShown() = 0;
    // Called each time the page window is hidden (another page is shown).
    virtual void OnPageHidden() {}
    // A timer of the page window ran out.
    virtual void OnPageTimer(unsigned /*id*/) {}
    // A page that offers a button answers its message; the rest release the button.
    virtual void OnPageRead() { ReleaseButton(IDC_READ); }
    virtual void OnPageSend() { ReleaseButton(IDC_SEND); }
    virtual void OnPageStore() { ReleaseButton(IDC_STORE); }
    virtual void OnPageDefaults() { ReleaseButton(IDC_DEFAULTS); }
    virtual void OnPageOpenEts() { ReleaseButton(IDC_OPEN_ETS); }
    virtual void OnPageSaveEts() { ReleaseButton(IDC_SAVE_ETS); }

    // Unchecks and enables a side-panel button of the main window.
    void ReleaseButton(int buttonId);
    // The number edits the page's actions read into the image.
    virtual std::vector<int> NumberFields() const { return {}; }
    // True when every number edit the user can reach (shown and enabled) holds a number;
    // otherwise the first one that does not is refused (FieldsHoldNumbers) and an action
    // that would read them stops. Edits out of the user's reach keep the image's value.
    bool NumberFieldsReady();
    // NumberFieldsReady for a side-panel action: false with the button released.
    bool NumberFieldsReady(int buttonId);
    // The end of a Read, Send or Store: "OK." on the button for 250 ms after success; after a
    // failure, while the error protocol is switched on, failWord (">ERROR!<" when empty) for
    // failMs; then every page refreshed and the button released.
    void FinishAction(int buttonId, bool ok, const std::string& failWord = {}, int failMs = 750);

    // The letters whose Alt presses the page posts to the main window.
    virtual const char* ForwardedAltKeys() const { return kMainWindowAltKeys; }
    static constexpr const char* kMainWindowAltKeys = "DKLOPRSU";
    // Posts the main window's keys to it unchanged: a first press (not an auto-repeat) of
    // F2 to F12 or Esc, with or without Alt (so Alt+F4 closes the program), and Alt with
    // one of ForwardedAltKeys. True when the key was posted; the page then leaves it alone.
    bool ForwardKeyToMainWindow(const ui::KeyMessage& message);

  private:
    class Window_;
    void MapPageMessages();
    void MapKeyMessages();

    int m_templateId;
    QPointer<ui::Page> m_wnd;
};
