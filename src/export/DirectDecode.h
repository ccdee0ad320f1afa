#pragma once

#include <QByteArray>
#include <QImage>

#include <utility>

// What one of the loader's own decoders made of a file's bytes.
struct DirectDecode
{
    enum class Outcome {
        Decoded,    // the picture is ready
        NotHandled, // a kind of file this decoder leaves to Qt's readers
        Unreadable, // damaged or cut short: no other decoder is to try
    };

    static DirectDecode decoded(QImage picture) { return {Outcome::Decoded, std::move(picture)}; }
    static DirectDecode notHandled() { return {Outcome::NotHandled, QImage()}; }
    static DirectDecode unreadable() { return {Outcome::Unreadable, QImage()}; }

    Outcome outcome;
    QImage picture;
    // The ICC profile embedded in the file, as stored; empty when there is none. Set when the
    // picture is decoded, and by a decoder that reads it even for a file it leaves to Qt.
    QByteArray iccProfile = {};
};
