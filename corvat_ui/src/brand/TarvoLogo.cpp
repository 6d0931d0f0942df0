/*
 * Keeps the state behind the painted wordmark and turns it into pixels, texts and change signals.
 * Setters act only on a value that differs; drawing, caption, state text and dot colour are worked
 * out afresh at each read, so QML sees a change only when the matching signal is emitted. A new
 * link and a change of reduced motion both go through sync(), which starts or stops the blink.
 * While it runs, each animation step asks for a repaint, and paint() reads the opacity of that
 * moment.
 */
#include "brand/TarvoLogo.h"

#include "i18n/CorvatStrings.h"
#include "platform/CorvatLog.h"
#include "theme/CorvatMotionState.h"
#include "theme/CorvatTheme.h"

#include <QPainter>

namespace {

// Flutter-like ease-in-out: the cubic through (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

TarvoMark::TarvoMark(QQuickItem *parent) : QQuickPaintedItem(parent), m_curve(easeInOut())
{
    setAntialiasing(true);
    setOpaquePainting(false);
    setFlag(ItemHasContents);

    // One blink: up in 800 ms, down in 800 ms, as a single 1.6 s loop.
    m_blink.setStartValue(0.0);
    // The animation runs linearly between these keys; the easing is applied to its value in
    // dotOpacity(), so the way up and the way down are each eased, not the loop as a whole.
    m_blink.setKeyValueAt(0.5, 1.0);
    m_blink.setEndValue(0.0);
    m_blink.setDuration(1600);
    m_blink.setLoopCount(-1);
    connect(&m_blink, &QVariantAnimation::valueChanged, this, [this] {
        emit dotOpacityChanged();
        update();
    });

    // Ink and dot colour both depend on the theme. The light and dark wordmarks have the same
    // bounds, so the implicit size stays as it is.
    connect(CorvatTheme::instance(), &CorvatTheme::themeChanged, this, [this] {
        emit drawingChanged();
        emit linkChanged();
        update();
    });
    connect(CorvatMotionState::instance(), &CorvatMotionState::reducedChanged, this, &TarvoMark::sync);
    updateSize();
}

QColor TarvoMark::dotColor(CorvatLink link, bool dark)
{
    // Syncing shares the green of online; the blink and the state text tell the two apart.
    if (link == CorvatLink::Offline)
        return dark ? QColor(0xF5, 0x9E, 0x0B) : QColor(0xD9, 0x77, 0x06);
    return dark ? QColor(0x22, 0xC5, 0x5E) : QColor(0x15, 0x80, 0x3D);
}

void TarvoMark::setApp(TarvoApp app)
{
    if (app == m_app)
        return;
    m_app = app;
    updateSize();
    emit drawingChanged();
    emit textsChanged();
    update();
}

void TarvoMark::setLayout(TarvoLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    updateSize();
    emit drawingChanged();
    emit textsChanged();
    update();
}

void TarvoMark::setSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateSize();
    emit drawingChanged();
}

void TarvoMark::setLink(CorvatLink link)
{
    if (link == m_link)
        return;
    m_link = link;
    // Runs after m_link is set, since it reads it, and before the texts are announced.
    sync();
    emit linkChanged();
    emit textsChanged();
    update();
}

void TarvoMark::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit textsChanged();
}

void TarvoMark::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit textsChanged();
}

bool TarvoMark::dark() const
{
    return CorvatTheme::instance()->dark();
}

const TarvoDrawing &TarvoMark::drawing() const
{
    const TarvoDrawing *ready = tarvoReadyDrawn(m_app, m_layout, dark());
    // The vertical layout takes the plain wordmark even where a ready-drawn one exists. caption()
    // tests the same condition: change both together, or the name appears twice or not at all.
    if (m_layout == TarvoLayout::Vertical || !ready)
        return tarvoWordmark(dark());
    return *ready;
}

QString TarvoMark::caption() const
{
    if (m_layout == TarvoLayout::Vertical || !tarvoReadyDrawn(m_app, m_layout, dark()))
        return corvatStringsFor(m_language).tarvoCaption();
    return {};
}

QString TarvoMark::stateText() const
{
    const CorvatStrings &strings = corvatStringsFor(m_language);
    switch (m_link) {
    case CorvatLink::Offline: return strings.offline();
    case CorvatLink::Syncing: return strings.linkSyncing();
    case CorvatLink::Online: break;
    }
    return strings.linkOnline();
}

QString TarvoMark::accessibleName() const
{
    return m_label + QStringLiteral(", ") + stateText();
}

double TarvoMark::dotOpacity() const
{
    if (m_blink.state() != QAbstractAnimation::Running)
        return 1.0;
    // 1.0 at 0, 0.45 at 1, eased in and out between.
    const double t = m_curve.valueForProgress(m_blink.currentValue().toDouble());
    // At 400 ms the value is 0.5, which the symmetric curve leaves at 0.5, so the opacity is 1 -
    // 0.55 × 0.5 = 0.725; at 800 ms it is 0.45.
    return 1.0 + (0.45 - 1.0) * t;
}

bool TarvoMark::blinking() const
{
    return m_blink.state() == QAbstractAnimation::Running;
}

void TarvoMark::paint(QPainter *painter)
{
    try {
        paintTarvoDrawing(*painter, QSizeF(width(), height()), drawing(), dotColor(), dotOpacity());
    } catch (const std::exception &error) {
        // The artwork is part of the program; a bad path is a programming error.
        qCWarning(corvatBrand) << "the Tarvo mark is not drawn:" << error.what();
    }
}

void TarvoMark::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    sync();
}

void TarvoMark::sync()
{
    // 1. Blink while syncing, unless the platform asks for no animations.
    const bool blink = m_link == CorvatLink::Syncing && !CorvatMotionState::instance()->reduced();
    const bool running = m_blink.state() == QAbstractAnimation::Running;
    if (blink && !running) {
        // 2. Up and down, over and over.
        m_blink.start();
    } else if (!blink && running) {
        // 3. Stop with the dot at full opacity.
        m_blink.stop();
        // A stopped animation reports no further values, so the return to 1.0 has to be announced
        // and painted here.
        emit dotOpacityChanged();
        update();
    }
    // This also notifies `blinking`, which can change through reduced motion while the link stays
    // the same.
    emit linkChanged();
}

void TarvoMark::updateSize()
{
    // At size 48 the bounds of 2540.2 × 765.9 units give about 159.2 × 48 pixels.
    const QRectF bounds = drawing().bounds;
    const double k = unitScale();
    setImplicitSize(bounds.width() * k, bounds.height() * k);
}
