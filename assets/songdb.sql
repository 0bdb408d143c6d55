CREATE TABLE songs (path TEXT, album TEXT, title TEXT, artist TEXT, genre TEXT);
CREATE INDEX songs_artist ON songs (artist);
CREATE INDEX songs_album ON songs (album);
CREATE INDEX songs_genre ON songs (genre);
CREATE INDEX songs_title ON songs (title, path);
