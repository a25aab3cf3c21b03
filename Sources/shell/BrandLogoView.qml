import QtQuick
import Quillmere.Shell

// The product mark in a `size` square: the bundle's logo picture, scaled to fit and clipped to
// corners of radius 5, or, while that picture is missing or unreadable, the "app.fill" symbol
// in the accent colour.
//     BrandLogoView { size: 20 }
Item {
    id: logo

    property real size: 20
    // The picture's file name in the bundle's Resources folder.
    property string resourceName: "quillmere-logo.png"

    implicitWidth: size
    implicitHeight: size

    BundleImage {
        id: picture
        name: logo.resourceName
    }

    RoundedImage {
        anchors.centerIn: parent
        width: logo.size
        height: logo.size
        visible: picture.available
        source: picture.url
        radius: 5
    }

    Icon {
        anchors.centerIn: parent
        visible: !picture.available
        symbol: "app.fill"
        color: UI.accent
        size: logo.size
    }
}
