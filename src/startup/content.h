// Fixed content loaded into the player's playlist at start.
#pragma once

// Clears the playlist, then adds the file_load content: nothing for an empty
// text, a media-library query for "?...", else the text as one path.
void LoadStartupContent(void);
