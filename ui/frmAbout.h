#pragma once
// The About window: the program's description, version, credit line, the maker's web address and
// an eight-frame banner. It lives only while it is shown, and the main window stays disabled then.
#include <QPointer>
#include <QWidget>
#include <array>
#include <chrono>

class QLabel;
class QLineEdit;
class QPushButton;

namespace linotvor {

class BannerClock;

class frmAbout final : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main window: the About window centres over it and, on Ok, enables it again
    // and gives the focus back to the control that had it when the window was made.
    frmAbout(QWidget& owner, BannerClock& clock);

    // Shows the window over its owner with the focus in the address box.
    void showOverOwner();
    // Plays the banner for as long as the window is shown; returns once it is not.
    void animateBanner();

    // How long a frame stands. The empty start and image 7 stand shorter than the others, as
    // 5001 to 6001: the pace was once counted in event-loop yields, now it is the clock's.
    static constexpr std::chrono::milliseconds kShortStand{500};
    static constexpr std::chrono::milliseconds kLongStand{600};
    static constexpr int kFrames = 8;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    bool stand(std::chrono::milliseconds span);
    void cmdOk_Click();

    QWidget& owner_;
    QPointer<QWidget> ownerFocus_;
    BannerClock& clock_;
    QPushButton* cmdOk = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QLabel*, kFrames> ban1{};
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
};

} // namespace linotvor
