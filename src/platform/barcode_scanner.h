#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The camera barcode scanner: a live camera that reports each detection as the list of decoded
// barcode texts (none for a barcode it saw but could not read), with a torch.
class BarcodeScanner
{
public:
    // One detection report; every entry is a barcode, with its decoded text or none.
    using Detections = QList<std::optional<QString>>;
    using DetectionHandler = std::function<void(const Detections &)>;

    virtual ~BarcodeScanner() = default;

    // Whether a camera can be used on this machine.
    virtual bool isAvailable() const = 0;
    // Starts the camera with default settings (every barcode format); reports go to the handler
    // until stop(). Does nothing when no camera is available.
    virtual void start(DetectionHandler handler) = 0;
    virtual void stop() = 0;
    // Turns the torch on or off while the camera runs and has one.
    virtual void toggleTorch() = 0;

    // The scanner of the process; tests install their own.
    static BarcodeScanner &instance();
    static void setInstance(BarcodeScanner *scanner);
};

// This machine has no camera: nothing starts and nothing is reported.
class UnavailableBarcodeScanner : public BarcodeScanner
{
public:
    bool isAvailable() const override { return false; }
    void start(DetectionHandler) override { }
    void stop() override { }
    void toggleTorch() override { }
};
