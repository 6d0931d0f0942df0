#pragma once

#include "brand/CorvatLink.h"
#include "brand/TarvoDrawing.h"

#include <QColor>
#include <QEasingCurve>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The state behind the logo and the painter of its wordmark box: which drawing, which
// caption, the status dot's colour and its breathing blink while syncing. The QML
// control `TarvoLogo` places this box and the caption.
//
// The box is size / 765.9 pixels per design unit: about 3.32 × size wide and size high.
// Dark mode follows the theme in force; reduced motion follows CorvatMotion.
class TarvoMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TarvoAppKind::Value app READ app WRITE setApp NOTIFY drawingChanged)
    Q_PROPERTY(TarvoLayoutKind::Value layout READ layout WRITE setLayout NOTIFY drawingChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY drawingChanged)
    Q_PROPERTY(CorvatLinkState::Value link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY textsChanged)
    // The language of the caption and the state text: "ru" or "kk".
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY textsChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY drawingChanged)
    Q_PROPERTY(double scale READ unitScale NOTIFY drawingChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY textsChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY textsChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY textsChanged)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY linkChanged)
    Q_PROPERTY(double dotOpacity READ dotOpacity NOTIFY dotOpacityChanged)
    Q_PROPERTY(bool blinking READ blinking NOTIFY linkChanged)

public:
    // Design units of the wordmark's height.
    static constexpr double kUnitsHigh = 765.9;

    explicit TarvoMark(QQuickItem *parent = nullptr);

    // The status dot: amber when offline, green otherwise.
    static QColor dotColor(CorvatLink link, bool dark);

    TarvoApp app() const { return m_app; }
    void setApp(TarvoApp app);
    TarvoLayout layout() const { return m_layout; }
    void setLayout(TarvoLayout layout);
    double size() const { return m_size; }
    void setSize(double size);
    CorvatLink link() const { return m_link; }
    void setLink(CorvatLink link);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    bool dark() const;
    // Pixels per design unit.
    double unitScale() const { return m_size / kUnitsHigh; }
    // The drawing in use: the ready-drawn one for (app, layout, dark) in the horizontal
    // layout when there is one, otherwise the wordmark.
    const TarvoDrawing &drawing() const;
    // The application name under or beside the wordmark; empty when the drawing has it.
    QString caption() const;
    QString stateText() const;
    // label + ", " + the state text.
    QString accessibleName() const;
    QColor dotColor() const { return dotColor(m_link, dark()); }
    double dotOpacity() const;
    bool blinking() const;

    void paint(QPainter *painter) override;

signals:
    void drawingChanged();
    void linkChanged();
    void textsChanged();
    void dotOpacityChanged();

protected:
    void componentComplete() override;

private:
    // Starts or stops the blink to match the link and reduced motion.
    void sync();
    void updateSize();

    TarvoApp m_app = TarvoApp::Checkin;
    TarvoLayout m_layout = TarvoLayout::Vertical;
    double m_size = 48;
    CorvatLink m_link = CorvatLink::Online;
    QString m_label;
    QString m_language = QStringLiteral("ru");
    // 0 → 1 in 800 ms and back, over and over, while syncing.
    QVariantAnimation m_blink;
    QEasingCurve m_curve;
};
