// What the platform layer asks of the page it runs in (index.html and
// vatterbine-page.js): drawing the picture on the canvas, full screen, the
// note that sound waits for a gesture, and keeping saves in the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shows rows [firstRow, endRow) of a 640 x 480 picture of canvas pixels
// (bytes R, G, B, A) on the canvas; the other rows stay as they were shown.
// The page scales the canvas, letter-boxed, with crisp pixels.
void WebShowPicture(const uint32_t* rgba, int32_t firstRow, int32_t endRow);
// Asks the browser for full screen, or leaves it.
void WebToggleFullscreen();
// The labels of the touch strip's four buttons.
void WebSetStripLabels(const std::string labels[4]);
// The one-line note the page shows until a gesture lets sound start.
void WebSetSoundNote(const std::string& utf8);
// Whether the saves live in the browser's storage; false when it was refused
// (the game plays on with what it saves kept in memory).
bool WebStorageAvailable();
// The text of the browser's last paste (the page takes it from the paste
// event: reading the clipboard at will needs the player's permission).
std::string WebPastedText();
// Puts text on the browser's clipboard (the game copies in answer to a key,
// while the browser still counts the key press as the player's).
void WebCopyText(const std::string& utf8);
// The stage code after #stage= in the page's address, once; else empty.
std::string WebTakeLinkedStageCode();
// Shows the page's button that opens the file picker, labelled `label` (and
// lets Ctrl+O open it), or hides it for an empty label; files are read up to
// maxBytes.
void WebOfferFileOpen(const std::string& label, size_t maxBytes);
// The tables of CP932 from the browser's own Shift_JIS decoder: of every
// code (a byte, or lead << 8 | trail) its character, and of every character
// of the Basic Multilingual Plane its code (0 where there is none).
void WebSjisTables(uint16_t toUnicode[65536], uint16_t fromUnicode[65536]);
// The next file the player opened: 1 with its name and bytes, else 0.
int WebTakeOpenedFile(std::string* name, std::string* bytes);
