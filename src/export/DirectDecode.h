#pragma once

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
};
