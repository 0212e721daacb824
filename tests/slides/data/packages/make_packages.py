#!/usr/bin/env python3
"""Writes the package fixtures beside this script (run it again after a change).

valid/            two slides sharing one picture, a video background, a text
                  box filled with a picture, a template piece, one reference
                  that names no asset
traversal/        an asset whose relativePath climbs out of the folder
absolute/         an asset with an absolute relativePath
missing_media/    an asset whose file is not in the folder
"""
import json
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def asset(asset_id, kind, name, rel, key, path):
    return {"id": asset_id, "type": kind, "displayName": name, "relativePath": rel, "originalMediaKey": key,
            "originalFilePath": path, "originalSourcePath": "/home/old/" + name, "mimeType": None}


def element(kind, eid, **fields):
    e = {"id": eid, "type": kind, "rect": {"x": 0.1, "y": 0.1, "w": 0.5, "h": 0.5}}
    e.update(fields)
    return e


def slide(sid, order, elements, background=None, template=None):
    s = {"id": sid, "order": order, "name": sid, "aspectRatio": 16 / 9,
         "background": background or {"colorValue": 4278190080}, "elements": elements, "updatedAt": 1}
    if template:
        s["templateId"] = template
    return s


def write_package(name, media, slides, files, title="Sunday Service"):
    folder = os.path.join(HERE, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "content"))
    manifest = {"schemaVersion": 1, "packageKind": "presentation_bundle", "title": title, "exportedAt": 1,
                "contentFile": "content/presentation_bundle.json", "media": media}
    content = {"presentation": {"id": "p_old", "deckId": "p_old", "title": title, "type": "song",
                                "transitionType": "fade", "transitionDurationMs": 500, "createdAt": 1,
                                "updatedAt": 1, "notes": "Packed notes"},
               "deck": {"id": "p_old", "name": title, "slides": slides, "updatedAt": 1}}
    with open(os.path.join(folder, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    with open(os.path.join(folder, "content", "presentation_bundle.json"), "w") as f:
        json.dump(content, f, indent=1)
    for rel, data in files.items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


RED = png(4, 2, (255, 0, 0))
BLUE = png(2, 2, (0, 0, 255))

valid_media = [
    asset("a_red", "image", "Red.png", "media/red.png", "image_old_red", "/old/media/images/red.png"),
    asset("a_blue", "IMAGE ", "Blue.png", "media/blue.png", None, "/old/media/images/blue.png"),
    asset("a_clip", "video", "Clip.mp4", "media/clip.mp4", "video_old_clip", "/old/media/videos/clip.mp4"),
]
valid_slides = [
    # Listed out of order: the deck is read by "order".
    slide("s_second", 7, [
        element("image", "image_x", filePath="/old/media/images/red.png"),
        element("text", "text_y", text="Fill", backgroundMedia="/old/media/images/blue.png"),
        element("image", "image_gone", filePath="/old/media/images/not_packed.png"),
    ], background={"colorValue": 4278190080, "videoPath": "/elsewhere/clip.mp4", "videoMediaKey": "video_old_clip"}),
    slide("s_first", 2, [
        element("image", "image_z", filePath=" /old/media/images/red.png "),
        element("shape", "tpl_box_s_first"),
    ], background={"colorValue": 4278190080, "imagePath": "/old/media/images/blue.png",
                   "imageMediaKey": "image_unknown"}, template="slide_template_x"),
    slide("s_third", 9, [], background={"colorValue": 4278190080, "imagePath": "/old/media/images/gone.png",
                                        "imageMediaKey": "image_gone"}),
]
# The "video" is any bytes: the import's probe is faked in the tests.
write_package("valid", valid_media, valid_slides,
              {"media/red.png": RED, "media/blue.png": BLUE, "media/clip.mp4": b"not really a video"})

write_package("traversal",
              [asset("a_red", "image", "Red.png", "media/red.png", None, "/old/red.png"),
               asset("a_out", "image", "Outside.png", "media/../../outside.png", None, "/old/outside.png")],
              [slide("s", 0, [element("image", "image_x", filePath="/old/red.png")])],
              {"media/red.png": RED})
with open(os.path.join(HERE, "outside.png"), "wb") as f:
    f.write(BLUE)

write_package("absolute",
              [asset("a_abs", "image", "Hosts", "/etc/hosts", None, "/old/hosts")],
              [slide("s", 0, [])], {})

write_package("missing_media",
              [asset("a_red", "image", "Red.png", "media/red.png", None, "/old/red.png"),
               asset("a_lost", "image", "Lost.png", "media/lost.png", None, "/old/lost.png")],
              [slide("s", 0, [element("image", "image_x", filePath="/old/lost.png")])],
              {"media/red.png": RED})
