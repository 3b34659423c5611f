// The live screen: polls the server's state, swaps the picture when the
// buffer on show changes, sends the mouse as touches and the toggles as
// input lines. Everything it posts is a touch kind with two numbers or a
// line name with on or off.
"use strict";

const screen = document.getElementById("screen");
const noScreen = document.getElementById("noscreen");
const touchInfo = document.getElementById("touchinfo");
let shownVersion = -1;
let seenDocs = -1;

// Posts run one after another, in order; a move still waiting is replaced
// by the newer one, so a fast drag does not pile up.
let queue = [];
let posting = false;
function post(path, body, coalesce) {
  if (coalesce && queue.length && queue[queue.length - 1].coalesce) queue.pop();
  queue.push({ path, body, coalesce });
  if (!posting) drain();
}
async function drain() {
  posting = true;
  while (queue.length) {
    const job = queue.shift();
    try {
      const r = await fetch(job.path, { method: "POST", headers: { "Content-Type": "application/json" },
                                        body: JSON.stringify(job.body) });
      const reply = await r.json();
      if (job.path === "/api/touch") showTouch(r.ok, reply);
      else if (!r.ok) touchInfo.textContent = "refused: " + (reply.error || r.status);
    } catch (e) {
      touchInfo.textContent = "no answer from the server";
    }
  }
  posting = false;
}

function showTouch(ok, t) {
  if (!ok) { touchInfo.textContent = "touch refused: " + t.error; return; }
  let s = t.kind + " at " + t.view[0] + ", " + t.view[1] + " (panel " + t.panel[0] + ", " + t.panel[1] + ")";
  if (t.raw) s += " raw " + t.raw[0] + ", " + t.raw[1];
  touchInfo.textContent = s;
  touchInfo.dataset.kind = t.kind;
  touchInfo.dataset.raw = t.raw ? t.raw.join(",") : "";
  touchInfo.dataset.panel = t.panel.join(",");
}

// Mouse position as a pixel of the picture, whatever size it is shown at.
function at(ev) {
  const r = screen.getBoundingClientRect();
  const x = Math.floor((ev.clientX - r.left) * screen.naturalWidth / r.width);
  const y = Math.floor((ev.clientY - r.top) * screen.naturalHeight / r.height);
  return { x: Math.min(Math.max(x, 0), screen.naturalWidth - 1), y: Math.min(Math.max(y, 0), screen.naturalHeight - 1) };
}
let down = false;
screen.addEventListener("pointerdown", (ev) => {
  if (ev.button !== 0 || !screen.naturalWidth) return;
  ev.preventDefault();
  screen.setPointerCapture(ev.pointerId);
  down = true;
  post("/api/touch", Object.assign({ kind: "press" }, at(ev)), false);
});
screen.addEventListener("pointermove", (ev) => {
  if (down) post("/api/touch", Object.assign({ kind: "move" }, at(ev)), true);
});
function up(ev) {
  if (!down) return;
  down = false;
  post("/api/touch", Object.assign({ kind: "release" }, at(ev)), false);
}
screen.addEventListener("pointerup", up);
screen.addEventListener("pointercancel", up);
screen.addEventListener("load", () => { screen.dataset.shown = screen.dataset.loading; });

function lineButtons(box, lines) {
  for (const l of lines) {
    let b = box.querySelector('button[data-name="' + l.name + '"]');
    if (!b) {
      b = document.createElement("button");
      b.dataset.name = l.name;
      b.textContent = l.name;
      b.addEventListener("click", () => {
        post("/api/line", { name: l.name, active: b.getAttribute("aria-pressed") !== "true" }, false);
      });
      box.appendChild(b);
    }
    b.disabled = !l.present || l.active === null;
    b.setAttribute("aria-pressed", l.active ? "true" : "false");
    b.title = l.kind === "button" ? (l.active ? "held" : "released") : (l.active ? "supply empty" : "supply present");
  }
}

function cell(tr, text) {
  const td = document.createElement("td");
  td.textContent = text;
  tr.appendChild(td);
}

function showController(c) {
  const st = document.getElementById("ctlstatus");
  if (!c.known) { st.textContent = "not connected to the simulated controller"; return; }
  if (c.status) st.textContent = "status " + c.status.word + (c.status.ready ? ", ready" : ", not ready");
  const body = document.querySelector("#slots tbody");
  body.textContent = "";
  for (const s of c.slots) {
    const tr = document.createElement("tr");
    tr.dataset.slot = s.slot;
    tr.dataset.busy = s.busy;
    tr.dataset.cmd = s.cmd;
    if (s.busy === "1") tr.className = "busy";
    for (const v of [s.slot, s.busy, s.cmd, s.flags, s.target, s.amount]) cell(tr, v === undefined ? "" : v);
    body.appendChild(tr);
  }
}

function rootName(text) {
  const m = /<([A-Za-z_][\w.:-]*)/.exec(text.replace(/<\?[^]*?\?>/g, "").replace(/<!--[^]*?-->/g, ""));
  return m ? m[1] : "(text)";
}

function showDatalogger(d) {
  const st = document.getElementById("dlogstatus");
  if (!d.known) { st.textContent = "not connected to the simulated data logger"; return; }
  st.textContent = (d.connected ? "connected" : "not connected") + ", " + d.count + " documents received";
  st.dataset.count = d.count;
  if (!d.docs) return;
  const box = document.getElementById("docs");
  box.textContent = "";
  for (const doc of d.docs.slice().reverse()) {
    const det = document.createElement("details");
    det.dataset.n = doc.n;
    const sum = document.createElement("summary");
    sum.textContent = "#" + doc.n + " " + rootName(doc.text);
    const pre = document.createElement("pre");
    pre.textContent = doc.text;
    det.appendChild(sum);
    det.appendChild(pre);
    box.appendChild(det);
  }
  seenDocs = d.count;
}

async function poll() {
  try {
    const r = await fetch("/api/state?seen=" + seenDocs, { cache: "no-store" });
    const s = await r.json();
    noScreen.style.display = s.screen.error ? "" : "none";
    if (s.screen.error) noScreen.textContent = s.screen.error;
    if (!s.screen.error && s.screen.version !== shownVersion) {
      shownVersion = s.screen.version;
      screen.dataset.loading = shownVersion;
      screen.src = "/screen.png?v=" + shownVersion;
    }
    lineButtons(document.getElementById("buttons"), s.lines.filter((l) => l.kind === "button"));
    lineButtons(document.getElementById("sensors"), s.lines.filter((l) => l.kind === "sensor"));
    showController(s.controller);
    showDatalogger(s.datalogger);
  } catch (e) {
    noScreen.style.display = "";
    noScreen.textContent = "no answer from the server";
  }
  setTimeout(poll, 200);
}
poll();
