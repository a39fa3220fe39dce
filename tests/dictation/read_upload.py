#!/usr/bin/env python3
"""Reads a recorded transcription upload back with the standard library alone.

Arguments: the file holding the request body, and its content-type header.
Prints one JSON object: the parts in order (name, filename, content type,
and the text of the text parts), and what the wave module reads from the
audio part (channels, sample width, rate, and the samples).
"""
import email.parser
import email.policy
import io
import json
import struct
import sys
import wave


def main() -> int:
    body_path, content_type = sys.argv[1], sys.argv[2]
    with open(body_path, "rb") as f:
        body = f.read()
    head = f"Content-Type: {content_type}\r\nMIME-Version: 1.0\r\n\r\n".encode()
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    if not message.is_multipart():
        print(json.dumps({"error": "not multipart"}))
        return 1
    parts = []
    audio = None
    for part in message.iter_parts():
        payload = part.get_payload(decode=True)
        entry = {
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get_content_type() if part.get("content-type") else None,
        }
        if entry["name"] == "audio":
            audio = payload
        else:
            entry["text"] = payload.decode("utf-8")
        parts.append(entry)
    out = {"parts": parts}
    if audio is not None:
        with wave.open(io.BytesIO(audio), "rb") as w:
            frames = w.readframes(w.getnframes())
            out["channels"] = w.getnchannels()
            out["sample_width"] = w.getsampwidth()
            out["rate"] = w.getframerate()
            out["samples"] = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
    print(json.dumps(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
