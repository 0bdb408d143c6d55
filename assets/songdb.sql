CREATE TABLE songs (path TEXT, album TEXT, title TEXT, artist TEXT, genre TEXT);
-- The library's lists read through these; the title index carries the path
-- so that the list of every song is read from the index alone.
CREATE INDEX songs_artist ON songs (artist);
CREATE INDEX songs_album ON songs (album);
CREATE INDEX songs_genre ON songs (genre);
CREATE INDEX songs_title ON songs (title, path);
