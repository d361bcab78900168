#pragma once
// The application object: runs the main window until it closes.

class CKelvaneApp {
  public:
    // Shows the main window modally and returns when it has closed and written
    // its settings; the process then ends.
    int InitInstance();
    // The help command (F1, the Help button): the manual at the chapter of the page shown.
    static void OnHelp();
};
