// The box-pushing collections in the game: the library of the collections
// folder and the records of their levels (set up at start), a level played
// through the game's own play loop with its clear recorded and its LURD line
// kept in SaveDir/solutions/, a LURD line pasted on a level, and stage codes
// opened into play. The browser build calls AddCollectionText and
// PlayStageCode from its file picker, its paste and index.html#stage=CODE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "levels/collection_library.h"
#include "levels/collection_records.h"
#include "play/stage.h"

class Game;

// The collections folder ($XDG_DATA_HOME/vatterbine/collections) listed, and
// SaveDir/collection-records.dat read.
void SetUpCollections(Game& game);

// The tile set a collection is played with ([Collections] in the settings,
// 0 unless set), and a new choice of it.
uint8_t CollectionTileSet(const Game& game, const std::string& file);
void SetCollectionTileSet(Game& game, const std::string& file, uint8_t tileSet);

// Plays level `level` of collection `collection` (indices into the library)
// as the game plays its stages: undo, restart, hints, the pause menu, the
// result banner with the steps, the pushes and the fewest steps once the
// solver has proved them. A clear goes into the records and, when it sets the
// best steps, its LURD line into SaveDir/solutions. Returns the play result.
int32_t PlayCollectionLevel(Game& game, size_t collection, size_t level);

// A LURD line pasted on a level's entry: played through the rules; when it
// clears, it is recorded as the level's solution and best. Returns 1 (it
// cleared), or 0; *message is the one line to show either way.
int RecordPastedSolution(Game& game, size_t collection, size_t level, const std::string& lurd, std::string* message);

// The text of a paste in the stage chooser: a stage code is opened and
// played (returns 1 after the play); anything else goes into the collection
// Pasted (returns 2 when levels were added, 0 when not; *message says so in
// one line).
int TakePastedText(Game& game, const std::string& text, std::string* message);
// Plays the stage of a code (the claim of fewest steps shown only once the
// game's own search confirms it). Returns 1 after the play, 0 with *message
// when the code does not open.
int PlayStageCode(Game& game, const std::string& code, std::string* message);
// A stage code to play as soon as the logo has shown (the browser's
// index.html#stage=CODE sets it before the game starts), and taking it (once).
void SetStartStageCode(const std::string& code);
std::string TakeStartStageCode();
// A collection file handed to the game (the browser's file picker): kept in
// the collections folder (under the name in *kept). Returns 1, or 0; *message
// says so in one line.
int AddCollectionText(Game& game, const std::string& fileName, const std::string& text, std::string* message,
                      std::string* kept);

// The stage code of a stage as it starts (its file fields), and the LURD line
// of the attempt just cleared, for the result banner to copy: Ctrl+C copies
// the LURD line after a collection level and the stage code after any other
// stage, Ctrl+Shift+C the other one.
void NoteStageStart(const Stage& loaded);
void NoteClearLine(const Game& game);
std::string ClearCopyText(bool other);
// The solution file of a level: SaveDir/solutions/<its key in hex>.lurd.
std::string SolutionPath(const Game& game, const Sha256Digest& key);
