CREATE TABLE IF NOT EXISTS songs (path TEXT, album TEXT, title TEXT, artist TEXT, genre TEXT);
-- The library's lists read through these; the title index carries the path
-- so that the list of every song is read from the index alone.
CREATE INDEX IF NOT EXISTS songs_artist ON songs (artist);
CREATE INDEX IF NOT EXISTS songs_album ON songs (album);
CREATE INDEX IF NOT EXISTS songs_genre ON songs (genre);
CREATE INDEX IF NOT EXISTS songs_title ON songs (title, path);
