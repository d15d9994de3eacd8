#pragma once

#include <QFont>
#include <QList>
#include <QString>

// The faces the first screens of the sign-in and the business setup draw in a language: the
// sizes and weights of their texts in the language's face chain, and their icon sizes. Loading a
// face the first time costs the font configuration a match over every installed font, for each
// size, weight and script: the first window's faces can be loaded while the program waits for
// its file to open.
namespace first_screen_faces {

// The text faces and the icon faces, in the order they are worth loading.
QList<QFont> faces(const QString &language);

// Loads the faces one a step and keeps them loaded for as long as it lives.
class Loader
{
public:
    explicit Loader(const QString &language);
    // Loads the next face; false once every one is loaded.
    bool loadNext();

private:
    QList<QFont> m_due;
    QList<QFont> m_loaded;
};

} // namespace first_screen_faces
