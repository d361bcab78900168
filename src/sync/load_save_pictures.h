#pragma once
// The pictures of the Synchronize Settings page (load_save_page.h names them).

// Registers them with the program's pictures; the page does it when it is created.
void RegisterLoadSavePictures();
