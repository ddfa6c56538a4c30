<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en" sourcelanguage="fr_FR">
<context>
    <name>AlarmCommand</name>
    <message>
        <source>pas un programme exécutable</source>
        <translation>not an executable program</translation>
    </message>
    <message>
        <source>impossible de la lancer</source>
        <translation>cannot be started</translation>
    </message>
    <message>
        <source>arrêtée au bout de %1</source>
        <translation>stopped after %1</translation>
    </message>
    <message>
        <source>arrêtée par un signal</source>
        <translation>stopped by a signal</translation>
    </message>
    <message>
        <source>code de sortie %1</source>
        <translation>exit code %1</translation>
    </message>
    <message>
        <source>de nouveau en service</source>
        <translation>working again</translation>
    </message>
    <message>
        <source>Commande d'alarme %1 : %2</source>
        <translation>Alarm command %1: %2</translation>
    </message>
</context>
<context>
    <name>AlarmMonitor</name>
    <message>
        <source>Fin d'alarme %1 : règle retirée</source>
        <translation>End of alarm %1: rule removed</translation>
    </message>
    <message>
        <source> toujours en cours depuis %1</source>
        <translation> still active since %1</translation>
    </message>
    <message>
        <source>Alarmes : unité d'affichage « %1 » inconnue, seuils suspendus : %2</source>
        <translation>Alarms: unknown display unit "%1", thresholds suspended: %2</translation>
    </message>
    <message>
        <source>Fin d'alarme %1 : valeur revenue (%2)</source>
        <translation>End of alarm %1: value back (%2)</translation>
    </message>
    <message>
        <source>réponse vide</source>
        <translation>empty reply</translation>
    </message>
    <message>
        <source>Alarme %1 : pas de valeur (%2)</source>
        <translation>Alarm %1: no value (%2)</translation>
    </message>
    <message>
        <source>Fin d'alarme %1 : %2</source>
        <translation>End of alarm %1: %2</translation>
    </message>
    <message>
        <source>Alarme %1 : %2 &gt; %3</source>
        <translation>Alarm %1: %2 &gt; %3</translation>
    </message>
</context>
<context>
    <name>AlarmRules</name>
    <message>
        <source>un commentaire doit occuper toute la ligne</source>
        <translation>a comment must take the whole line</translation>
    </message>
    <message>
        <source>circuit %1 inconnu (A1, A2, B1 ou B2)</source>
        <translation>unknown circuit %1 (A1, A2, B1 or B2)</translation>
    </message>
    <message>
        <source>%1 n'est pas de la forme mot=valeur</source>
        <translation>%1 is not of the form word=value</translation>
    </message>
    <message>
        <source>%1 donné deux fois</source>
        <translation>%1 given twice</translation>
    </message>
    <message>
        <source>%1 %2 n'est pas un nombre positif</source>
        <translation>%1 %2 is not a positive number</translation>
    </message>
    <message>
        <source>%1 %2 n'est pas un nombre entier de secondes</source>
        <translation>%1 %2 is not a whole number of seconds</translation>
    </message>
    <message>
        <source>unité %1 inconnue (mbar, Torr ou Pa)</source>
        <translation>unknown unit %1 (mbar, Torr or Pa)</translation>
    </message>
    <message>
        <source>mot %1 inconnu (seuil, fin, delai, unite, sans_valeur)</source>
        <translation>unknown word %1 (seuil, fin, delai, unite, sans_valeur)</translation>
    </message>
    <message>
        <source>%1 sans seuil</source>
        <translation>%1 without seuil</translation>
    </message>
    <message>
        <source>ni seuil ni sans_valeur</source>
        <translation>neither seuil nor sans_valeur</translation>
    </message>
    <message>
        <source>fin %1 au-dessus du seuil %2</source>
        <translation>fin %1 above seuil %2</translation>
    </message>
    <message>
        <source>%1 : fichier illisible, aucune alarme</source>
        <translation>%1: unreadable file, no alarm</translation>
    </message>
    <message>
        <source>%1 ligne %2 : %3</source>
        <translation>%1 line %2: %3</translation>
    </message>
    <message>
        <source>commande vide</source>
        <translation>empty commande</translation>
    </message>
    <message>
        <source>commande déjà donnée (ligne %1)</source>
        <translation>commande already given (line %1)</translation>
    </message>
    <message>
        <source>%1 a déjà un seuil (ligne %2)</source>
        <translation>%1 already has a seuil (line %2)</translation>
    </message>
    <message>
        <source>%1 a déjà un sans_valeur (ligne %2)</source>
        <translation>%1 already has a sans_valeur (line %2)</translation>
    </message>
</context>
<context>
    <name>CampaignEngine</name>
    <message>
        <source>Horloge du système décalée de %1%2 s</source>
        <translation>System clock shifted by %1%2 s</translation>
    </message>
    <message>
        <source>Contrôleur sans réponse</source>
        <translation>Controller not answering</translation>
    </message>
    <message>
        <source>Contrôleur de nouveau joignable</source>
        <translation>Controller answering again</translation>
    </message>
    <message>
        <source>==&gt; Dossier data utilisé par un autre enregistreur</source>
        <translation>==&gt; Folder data in use by another logger</translation>
    </message>
    <message>
        <source>Ouverture du port de communication</source>
        <translation>Opening the communication port</translation>
    </message>
    <message>
        <source>==&gt; Erreur de connexion</source>
        <translation>==&gt; Connection error</translation>
    </message>
    <message>
        <source>Date et heure de départ</source>
        <translation>Start date and time</translation>
    </message>
</context>
<context>
    <name>CampaignRecorder</name>
    <message>
        <source>Enregistrement impossible : </source>
        <translation>Cannot record: </translation>
    </message>
    <message>
        <source>Enregistrement rétabli : </source>
        <translation>Recording again: </translation>
    </message>
    <message>
        <source> (%1 mesures perdues)</source>
        <translation> (%1 measurements lost)</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>%1 : écriture impossible (%2)</source>
        <translation>%1: cannot write (%2)</translation>
    </message>
    <message>
        <source>%1 : lecture impossible (%2)</source>
        <translation>%1: cannot read (%2)</translation>
    </message>
</context>
<context>
    <name>DataFileList</name>
    <message>
        <source>%1 : aucun fichier data_TPG300_*.txt dans ce dossier</source>
        <translation>%1: no data_TPG300_*.txt file in this folder</translation>
    </message>
    <message>
        <source>%1 : fichier introuvable</source>
        <translation>%1: file not found</translation>
    </message>
    <message>
        <source>%1 : lecture impossible (%2)</source>
        <translation>%1: cannot read (%2)</translation>
    </message>
    <message>
        <source>%1 : pas un fichier de données du logger (ni en-tête de campagne ni ligne de mesure)</source>
        <translation>%1: not one of the logger's data files (neither a campaign header nor a measurement line)</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Alarme </source>
        <translation>Alarm </translation>
    </message>
    <message>
        <source>Fin d'alarme </source>
        <translation>End of alarm </translation>
    </message>
</context>
<context>
    <name>HelpText</name>
    <message>
        <source>Utilisation : </source>
        <translation>Usage: </translation>
    </message>
    <message>
        <source>
Options :
</source>
        <translation>
Options:
</translation>
    </message>
    <message>
        <source>
Arguments :
</source>
        <translation>
Arguments:
</translation>
    </message>
</context>
<context>
    <name>HttpConfig</name>
    <message>
        <source>adresse IPv6 attendue sous la forme [adresse]:port</source>
        <translation>IPv6 address expected as [address]:port</translation>
    </message>
    <message>
        <source>port invalide (0 à 65535)</source>
        <translation>invalid port (0 to 65535)</translation>
    </message>
    <message>
        <source>adresse invalide (IPv4, [IPv6] ou localhost)</source>
        <translation>invalid address (IPv4, [IPv6] or localhost)</translation>
    </message>
    <message>
        <source>Serveur HTTP : %1 illisible</source>
        <translation>HTTP server: %1 unreadable</translation>
    </message>
    <message>
        <source>Serveur HTTP : %1 doit tenir en une ligne ADRESSE:PORT</source>
        <translation>HTTP server: %1 must be one line ADDRESS:PORT</translation>
    </message>
    <message>
        <source>Serveur HTTP : %1 : « %2 » : %3</source>
        <translation>HTTP server: %1: "%2": %3</translation>
    </message>
</context>
<context>
    <name>HttpEndpoint</name>
    <message>
        <source>adresse déjà utilisée</source>
        <translation>address already in use</translation>
    </message>
    <message>
        <source>accès refusé</source>
        <translation>access denied</translation>
    </message>
    <message>
        <source>adresse absente de cette machine</source>
        <translation>address not on this machine</translation>
    </message>
    <message>
        <source>Serveur HTTP impossible : %1 (%2)</source>
        <translation>HTTP server impossible: %1 (%2)</translation>
    </message>
    <message>
        <source>Serveur HTTP sans chiffrement ni mot de passe sur %1</source>
        <translation>HTTP server without encryption or password on %1</translation>
    </message>
    <message>
        <source>Serveur HTTP sans chiffrement sur %1 : les mots de passe passent en clair</source>
        <translation>HTTP server without encryption on %1: passwords travel in the clear</translation>
    </message>
    <message>
        <source>Serveur HTTP sans mot de passe sur %1</source>
        <translation>HTTP server without password on %1</translation>
    </message>
</context>
<context>
    <name>LivePage</name>
    <message>
        <source>lang="fr"</source>
        <translation>lang="en"</translation>
    </message>
    <message>
        <source>"fr-FR"</source>
        <translation>"en-GB"</translation>
    </message>
    <message>
        <source>Enregistreur TPG 300</source>
        <translation>TPG 300 logger</translation>
    </message>
    <message>
        <source>Connexion au programme…</source>
        <translation>Connecting to the program…</translation>
    </message>
    <message>
        <source>&gt;ALARME&lt;</source>
        <translation>&gt;ALARM&lt;</translation>
    </message>
    <message>
        <source>Dernière mesure : </source>
        <translation>Latest measurement: </translation>
    </message>
    <message>
        <source>Temps écoulé : </source>
        <translation>Elapsed time: </translation>
    </message>
    <message>
        <source> s · Cycles : </source>
        <translation> s · Cycles: </translation>
    </message>
    <message>
        <source> · Délai : </source>
        <translation> · Delay: </translation>
    </message>
    <message>
        <source>Fichier : </source>
        <translation>File: </translation>
    </message>
    <message>
        <source> · Liaison : </source>
        <translation> · Line: </translation>
    </message>
    <message>
        <source>Dernières 24 heures </source>
        <translation>Last 24 hours </translation>
    </message>
    <message>
        <source>(échelle logarithmique, </source>
        <translation>(logarithmic scale, </translation>
    </message>
    <message>
        <source>Lecture seule · version </source>
        <translation>Read only · version </translation>
    </message>
    <message>
        <source>"mesure valide"</source>
        <translation>"valid measurement"</translation>
    </message>
    <message>
        <source>"sous la gamme"</source>
        <translation>"below the range"</translation>
    </message>
    <message>
        <source>"au-dessus de la gamme"</source>
        <translation>"above the range"</translation>
    </message>
    <message>
        <source>"erreur du circuit de mesure"</source>
        <translation>"measuring circuit error"</translation>
    </message>
    <message>
        <source>"circuit de mesure éteint"</source>
        <translation>"measuring circuit switched off"</translation>
    </message>
    <message>
        <source>"pas de matériel"</source>
        <translation>"no hardware"</translation>
    </message>
    <message>
        <source>"pas de réponse"</source>
        <translation>"no answer"</translation>
    </message>
    <message>
        <source>"(il y a "</source>
        <translation>"(age "</translation>
    </message>
    <message>
        <source>", en retard"</source>
        <translation>", late"</translation>
    </message>
    <message>
        <source>"établie"</source>
        <translation>"up"</translation>
    </message>
    <message>
        <source>"coupée"</source>
        <translation>"down"</translation>
    </message>
    <message>
        <source>"Campagne en cours depuis le "</source>
        <translation>"Campaign running since "</translation>
    </message>
    <message>
        <source>"Aucune campagne en cours"</source>
        <translation>"No campaign running"</translation>
    </message>
    <message>
        <source>"Programme injoignable : "</source>
        <translation>"Program unreachable: "</translation>
    </message>
    <message>
        <source>"Pas encore de mesure valide."</source>
        <translation>"No valid measurement yet."</translation>
    </message>
</context>
<context>
    <name>LogService</name>
    <message>
        <source>Enregistrement dans ./</source>
        <translation>Recording into ./</translation>
    </message>
    <message>
        <source>==&gt; Nouvel essai toutes les %1 s</source>
        <translation>==&gt; Trying again every %1 s</translation>
    </message>
    <message>
        <source>Démarrage impossible, nouvel essai toutes les %1 s</source>
        <translation>Cannot start, trying again every %1 s</translation>
    </message>
</context>
<context>
    <name>LogdMain</name>
    <message>
        <source>Affiche cette aide et quitte.</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>Affiche la version et quitte.</source>
        <translation>Shows the version and exits.</translation>
    </message>
    <message>
        <source>Dossier de travail (par défaut : le dossier courant).</source>
        <translation>Working folder (default: the current folder).</translation>
    </message>
    <message>
        <source>DOSSIER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>Sert /metrics, /api/current et la page en direct sur ADRESSE:PORT (par exemple 127.0.0.1:19300), à la place de config/config_http.ini.</source>
        <translation>Serves /metrics, /api/current and the live page on ADDRESS:PORT (for example 127.0.0.1:19300), instead of config/config_http.ini.</translation>
    </message>
    <message>
        <source>ADRESSE:PORT</source>
        <translation>ADDRESS:PORT</translation>
    </message>
    <message>
        <source> (voir --help)</source>
        <translation> (see --help)</translation>
    </message>
    <message>
        <source>tpg300-logd [options]</source>
        <translation>tpg300-logd [options]</translation>
    </message>
    <message>
        <source>Enregistreur TPG 300 sans fenêtre, pour un service systemd (tpg300-logd@NOM).
Il lit config/ dans le dossier de travail, démarre une campagne au lancement
et écrit les mêmes fichiers data/ que la fenêtre ; les lignes du Moniteur vont
sur la sortie standard, les erreurs sur la sortie d'erreur.
SIGTERM ou SIGINT : fin ; SIGHUP : relit les réglages et démarre une nouvelle
campagne.</source>
        <translation>TPG 300 logger without a window, for a systemd service (tpg300-logd@NAME).
It reads config/ in the working folder, starts a campaign when launched
and writes the same data/ files as the window; the Monitor lines go to
standard output, the errors to standard error.
SIGTERM or SIGINT: end; SIGHUP: reads the settings again and starts a new
campaign.</translation>
    </message>
    <message>
        <source>argument inattendu : %1 (voir --help)</source>
        <translation>unexpected argument: %1 (see --help)</translation>
    </message>
    <message>
        <source>dossier inaccessible : %1</source>
        <translation>folder not accessible: %1</translation>
    </message>
    <message>
        <source>Lit TLS, mots de passe et en-têtes du serveur HTTP dans FICHIER (le format web-config des exportateurs Prometheus), à la place de config/config_web.yml.</source>
        <translation>Reads the HTTP server's TLS, passwords and headers from FILE (the Prometheus exporters' web-config format), instead of config/config_web.yml.</translation>
    </message>
    <message>
        <source>FICHIER</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Enregistreur TPG 300 sans fenêtre, pour un service Windows (tpg300-logd).
Il lit config\ dans le dossier de travail, démarre une campagne au lancement
et écrit les mêmes fichiers data\ que la fenêtre ; les lignes du Moniteur vont
sur la sortie standard (en service : dans tpg300-logd.log du dossier), les
erreurs sur la sortie d'erreur.
Ctrl+C : fin ; en service, « sc control tpg300-logd paramchange » ou
--reload-service : relit les réglages et démarre une nouvelle campagne.</source>
        <translation>TPG 300 logger without a window, for a Windows service (tpg300-logd).
It reads config\ in the working folder, starts a campaign when launched
and writes the same data\ files as the window; the Monitor lines go to
standard output (as a service: into tpg300-logd.log of its folder), the
errors to standard error.
Ctrl+C: end; as a service, "sc control tpg300-logd paramchange" or
--reload-service: reads the settings again and starts a new campaign.</translation>
    </message>
</context>
<context>
    <name>OpenMetricsExport</name>
    <message>
        <source>%1 : lecture impossible (%2)</source>
        <translation>%1: cannot read (%2)</translation>
    </message>
    <message>
        <source>%1 : plus de 256 unités d'affichage différentes</source>
        <translation>%1: more than 256 different display units</translation>
    </message>
    <message>
        <source>%1 : écriture impossible (%2)</source>
        <translation>%1: cannot write (%2)</translation>
    </message>
</context>
<context>
    <name>PARAMETRES</name>
    <message>
        <source>Paramètres de la mesure</source>
        <translation>Measurement settings</translation>
    </message>
    <message>
        <source>Délai entre chaque mesure (secondes)</source>
        <translation>Delay between measurements (seconds)</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>Sauver et fermer la fenêtre</source>
        <translation>Save and close the window</translation>
    </message>
</context>
<context>
    <name>PlotExport</name>
    <message>
        <source>Courbes de pression</source>
        <translation>Pressure curves</translation>
    </message>
    <message>
        <source>Impossible d'écrire %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>Impossible de lire %1</source>
        <translation>Cannot read %1</translation>
    </message>
</context>
<context>
    <name>PlotMain</name>
    <message>
        <source>Affiche cette aide et quitte.</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>Affiche la version et quitte.</source>
        <translation>Shows the version and exits.</translation>
    </message>
    <message>
        <source>Enregistre les courbes en PNG, sans fenêtre.</source>
        <translation>Saves the curves as PNG, without a window.</translation>
    </message>
    <message>
        <source>image.png</source>
        <translation>image.png</translation>
    </message>
    <message>
        <source>Enregistre les courbes en SVG, sans fenêtre.</source>
        <translation>Saves the curves as SVG, without a window.</translation>
    </message>
    <message>
        <source>image.svg</source>
        <translation>image.svg</translation>
    </message>
    <message>
        <source>Taille de l'image en pixels (1200x700).</source>
        <translation>Size of the image in pixels (1200x700).</translation>
    </message>
    <message>
        <source>LxH</source>
        <translation>WxH</translation>
    </message>
    <message>
        <source>Enregistre les mesures en CSV (heure ISO 8601, temps écoulé, pressions, état de chaque circuit), sans fenêtre.</source>
        <translation>Saves the measurements as CSV (ISO 8601 time, elapsed time, pressures, state of each circuit), without a window.</translation>
    </message>
    <message>
        <source>mesures.csv</source>
        <translation>measurements.csv</translation>
    </message>
    <message>
        <source>tpg300-plot [options] [fichier|dossier...]</source>
        <translation>tpg300-plot [options] [file|folder...]</translation>
    </message>
    <message>
        <source>Courbes de pression des fichiers de données du logger, sur un même axe du temps,
suivies pendant leur écriture.
Sans argument : les fichiers de ./data, sinon ceux du logger lancé depuis le
menu ($TPG300_DIR/data, sinon tpg300/data dans le dossier Documents), sinon une
fenêtre de choix.</source>
        <translation>Pressure curves of the logger's data files, on one time axis, followed while
they are written.
Without an argument: the files of ./data, else those of the logger started from
the menu ($TPG300_DIR/data, else tpg300/data in the Documents folder), else a
file chooser.</translation>
    </message>
    <message>
        <source>fichier|dossier</source>
        <translation>file|folder</translation>
    </message>
    <message>
        <source>Des fichiers data_TPG300_....txt ou des dossiers qui en contiennent.</source>
        <translation>Files data_TPG300_....txt or folders that hold them.</translation>
    </message>
    <message>
        <source>taille invalide : %1 (par exemple 1200x700)</source>
        <translation>invalid size: %1 (for example 1200x700)</translation>
    </message>
    <message>
        <source>aucun fichier de données (ni ./data, ni $TPG300_DIR/data, ni Documents/tpg300/data)</source>
        <translation>no data file (neither ./data, nor $TPG300_DIR/data, nor Documents/tpg300/data)</translation>
    </message>
    <message>
        <source>Ouvrir des fichiers de données</source>
        <translation>Open data files</translation>
    </message>
    <message>
        <source>Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)</source>
        <translation>Data files (data_TPG300_*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>Enregistre les mesures en OpenMetrics avec leur heure, pour l'historique de Prometheus (promtool tsdb create-blocks-from openmetrics), sans fenêtre.</source>
        <translation>Saves the readings as OpenMetrics with their times, for Prometheus's history (promtool tsdb create-blocks-from openmetrics), without a window.</translation>
    </message>
    <message>
        <source>historique.om</source>
        <translation>history.om</translation>
    </message>
    <message>
        <source>Avec --openmetrics : le label controller des séries, celui que Prometheus donne au logger de ce contrôleur.</source>
        <translation>With --openmetrics: the series' controller label, the one Prometheus gives this controller's logger.</translation>
    </message>
    <message>
        <source>NOM</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>--controller ne sert qu'avec --openmetrics</source>
        <translation>--controller only goes with --openmetrics</translation>
    </message>
</context>
<context>
    <name>PlotWindow</name>
    <message>
        <source>Courbes de pression</source>
        <translation>Pressure curves</translation>
    </message>
    <message>
        <source>Toute la campagne</source>
        <translation>Whole campaign</translation>
    </message>
    <message>
        <source>Revenir à la campagne entière et suivre les nouvelles mesures</source>
        <translation>Back to the whole campaign, following the new measurements</translation>
    </message>
    <message>
        <source>Ouvrir des fichiers</source>
        <translation>Open files</translation>
    </message>
    <message>
        <source>Exporter l'image</source>
        <translation>Export the image</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Afficher ou masquer la configuration du contrôleur</source>
        <translation>Show or hide the controller's configuration</translation>
    </message>
    <message>
        <source>Zoom : rectangle ou molette (Maj : pression) · Déplacer : Ctrl + glisser · Dézoomer : clic droit · Double clic : tout</source>
        <translation>Zoom: rectangle or wheel (Shift: pressure) · Move: Ctrl + drag · Zoom out: right click · Double click: all</translation>
    </message>
    <message>
        <source>Configuration du contrôleur</source>
        <translation>Controller's configuration</translation>
    </message>
    <message>
        <source>Paramètre</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Valeur</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)</source>
        <translation>Data files (data_TPG300_*.txt);;All files (*)</translation>
    </message>
    <message>
        <source> — %1 fichiers</source>
        <translation> — %1 files</translation>
    </message>
    <message>
        <source>Ouvrir des fichiers de données</source>
        <translation>Open data files</translation>
    </message>
    <message>
        <source>courbes</source>
        <translation>curves</translation>
    </message>
    <message>
        <source>Image PNG (*.png);;Dessin SVG (*.svg)</source>
        <translation>PNG image (*.png);;SVG drawing (*.svg)</translation>
    </message>
    <message>
        <source>Sans en-tête (%1 %2)</source>
        <translation>Without a header (%1 %2)</translation>
    </message>
    <message>
        <source>mesures</source>
        <translation>measurements</translation>
    </message>
    <message>
        <source>mesure</source>
        <translation>measurement</translation>
    </message>
    <message>
        <source> : le fichier commence par des mesures, l'en-tête de la campagne n'a pas pu être écrit.</source>
        <translation>: the file begins with measurements, the campaign's header could not be written.</translation>
    </message>
    <message>
        <source>Campagne du </source>
        <translation>Campaign of </translation>
    </message>
    <message>
        <source>Campagne</source>
        <translation>Campaign</translation>
    </message>
    <message>
        <source> (ligne %1)</source>
        <translation> (line %1)</translation>
    </message>
    <message>
        <source>Fichier introuvable : %1, en attente de sa création</source>
        <translation>File not found: %1, waiting for it to appear</translation>
    </message>
    <message>
        <source>Aucun fichier</source>
        <translation>No file</translation>
    </message>
    <message>
        <source>%1 mesures</source>
        <translation>%1 measurements</translation>
    </message>
    <message>
        <source>dernière : </source>
        <translation>latest: </translation>
    </message>
    <message>
        <source>%1 campagnes</source>
        <translation>%1 campaigns</translation>
    </message>
    <message>
        <source>%1 lignes illisibles ignorées</source>
        <translation>%1 unreadable lines skipped</translation>
    </message>
    <message>
        <source>vue : tout, suivi en direct</source>
        <translation>view: all, following live</translation>
    </message>
    <message>
        <source>vue : zoom</source>
        <translation>view: zoom</translation>
    </message>
</context>
<context>
    <name>PortError</name>
    <message>
        <source>==&gt; Nom de port vide : donner le nom du port (par exemple /dev/ttyUSB0)</source>
        <translation>==&gt; Empty port name: give the name of the port (for example /dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>==&gt; Nom de port refusé : il contient un caractère de contrôle</source>
        <translation>==&gt; Port name refused: it holds a control character</translation>
    </message>
    <message>
        <source>==&gt; Nom de port refusé : trop long</source>
        <translation>==&gt; Port name refused: too long</translation>
    </message>
    <message>
        <source>==&gt; Port %1 introuvable : vérifier le nom et le branchement (ls /dev/serial/by-id/)</source>
        <translation>==&gt; Port %1 not found: check the name and the cable (ls /dev/serial/by-id/)</translation>
    </message>
    <message>
        <source>==&gt; Accès refusé à %1 : le service n'a que le groupe dialout, vérifier les droits du port (ls -l %1)</source>
        <translation>==&gt; Access to %1 denied: the service has only the dialout group, check the port's permissions (ls -l %1)</translation>
    </message>
    <message>
        <source>==&gt; Accès refusé à %1 : entrer dans le groupe dialout (adduser %2 dialout), puis fermer la session et se reconnecter</source>
        <translation>==&gt; Access to %1 denied: join the dialout group (adduser %2 dialout), then log out and in again</translation>
    </message>
    <message>
        <source>==&gt; Accès à %1 interdit au service : DeviceAllow= de son unité (ttyS, ttyUSB, ttyACM)</source>
        <translation>==&gt; Access to %1 forbidden to the service: its unit's DeviceAllow= (ttyS, ttyUSB, ttyACM)</translation>
    </message>
    <message>
        <source>==&gt; Accès à %1 interdit par le système : %2</source>
        <translation>==&gt; Access to %1 forbidden by the system: %2</translation>
    </message>
    <message>
        <source>==&gt; Port %1 occupé par un autre programme : le fermer (fuser -v %1 le nomme)</source>
        <translation>==&gt; Port %1 busy with another program: close it (fuser -v %1 names it)</translation>
    </message>
    <message>
        <source>==&gt; Port %1 occupé par %2 : fermer ce programme</source>
        <translation>==&gt; Port %1 busy with %2: close that program</translation>
    </message>
    <message>
        <source>==&gt; Ouverture de %1 impossible : %2</source>
        <translation>==&gt; Cannot open %1: %2</translation>
    </message>
    <message>
        <source>==&gt; Nom de port vide : donner le nom du port (par exemple COM1)</source>
        <translation>==&gt; Empty port name: give the name of the port (for example COM1)</translation>
    </message>
    <message>
        <source>==&gt; Port %1 introuvable : vérifier le nom et le branchement (Gestionnaire de périphériques, Ports (COM et LPT))</source>
        <translation>==&gt; Port %1 not found: check the name and the cable (Device Manager, Ports (COM &amp; LPT))</translation>
    </message>
    <message>
        <source>==&gt; Port %1 occupé par un autre programme : le fermer</source>
        <translation>==&gt; Port %1 busy with another program: close it</translation>
    </message>
</context>
<context>
    <name>PressureChart</name>
    <message>
        <source>Date et heure de la mesure (heure locale)</source>
        <translation>Date and time of the measurement (local time)</translation>
    </message>
    <message>
        <source>Pression</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>Pression (</source>
        <translation>Pressure (</translation>
    </message>
</context>
<context>
    <name>QSerialPort</name>
    <message>
        <source>Permission error while locking the device</source>
        <translation>Permission error while locking the device</translation>
    </message>
</context>
<context>
    <name>RS232</name>
    <message>
        <source>Configuration RS232</source>
        <translation>RS232 settings</translation>
    </message>
    <message>
        <source>Sauver et fermer la fenêtre</source>
        <translation>Save and close the window</translation>
    </message>
    <message>
        <source>Port série</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>COM1</source>
        <translation>COM1</translation>
    </message>
    <message>
        <source>300</source>
        <translation>300</translation>
    </message>
    <message>
        <source>1200</source>
        <translation>1200</translation>
    </message>
    <message>
        <source>2400</source>
        <translation>2400</translation>
    </message>
    <message>
        <source>4800</source>
        <translation>4800</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd"&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name="qrichtext" content="1" /&gt;&lt;style type="text/css"&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; font-style:normal; text-decoration:none;"&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:8pt;"&gt;&lt;span style=" font-size:10pt;"&gt;Les valeurs possibles du port série en mode Windows sont :&lt;/span&gt;&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM3&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;etc.&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;LPT1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;LPT2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;...&lt;/p&gt;
&lt;p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;Les valeurs possibles du port série en mode Linux sont :&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS0&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;...&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd"&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name="qrichtext" content="1" /&gt;&lt;style type="text/css"&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; font-style:normal; text-decoration:none;"&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:8pt;"&gt;&lt;span style=" font-size:10pt;"&gt;The possible values of the serial port on Windows are:&lt;/span&gt;&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;COM3&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;etc.&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;LPT1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;LPT2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;...&lt;/p&gt;
&lt;p style="-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;The possible values of the serial port on Linux are:&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS0&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS1&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;/dev/ttyS2&lt;/p&gt;
&lt;p style=" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;"&gt;...&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>ReadingState</name>
    <message>
        <source>sous la gamme (Underrange)</source>
        <translation>below the range (Underrange)</translation>
    </message>
    <message>
        <source>au-dessus de la gamme (Overrange)</source>
        <translation>above the range (Overrange)</translation>
    </message>
    <message>
        <source>erreur du circuit</source>
        <translation>circuit error</translation>
    </message>
    <message>
        <source>circuit éteint</source>
        <translation>circuit switched off</translation>
    </message>
    <message>
        <source>pas de jauge</source>
        <translation>no gauge</translation>
    </message>
    <message>
        <source>pas de réponse</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>réponse vide</source>
        <translation>empty reply</translation>
    </message>
</context>
<context>
    <name>ServiceCommands</name>
    <message>
        <source>Installe le service Windows (démarré avec le système, dossier %ProgramData%\tpg300 avec config\ et data\), avec --http et --web-config s'ils sont donnés, et quitte.</source>
        <translation>Installs the Windows service (started with the system, folder %ProgramData%\tpg300 with config\ and data\), with --http and --web-config if given, and exits.</translation>
    </message>
    <message>
        <source>Arrête et retire le service Windows (son dossier reste), et quitte.</source>
        <translation>Stops and removes the Windows service (its folder stays), and exits.</translation>
    </message>
    <message>
        <source>Demande au service de relire ses réglages et de démarrer une nouvelle campagne, et quitte.</source>
        <translation>Asks the service to read its settings again and to start a new campaign, and exits.</translation>
    </message>
    <message>
        <source>Avec les options de service : le service tpg300-logd-NOM, dossier %ProgramData%\tpg300\NOM (un par contrôleur).</source>
        <translation>With the service options: the service tpg300-logd-NAME, folder %ProgramData%\tpg300\NAME (one per controller).</translation>
    </message>
    <message>
        <source>NOM</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>Fonctionne en service (donné par le gestionnaire de services).</source>
        <translation>Runs as a service (given by the service manager).</translation>
    </message>
    <message>
        <source>nom d'instance refusé : %1 (lettres, chiffres, - et _)</source>
        <translation>instance name refused: %1 (letters, digits, - and _)</translation>
    </message>
    <message>
        <source>Enregistreur TPG 300 (%1)</source>
        <translation>TPG 300 logger (%1)</translation>
    </message>
    <message>
        <source>Enregistre un contrôleur TPG 300 dans %1</source>
        <translation>Logs a TPG 300 controller into %1</translation>
    </message>
    <message>
        <source>service %1 installé ; réglages dans %2\config, fichiers dans %2\data, Moniteur dans %2\tpg300-logd.log ; démarrage : sc start %1</source>
        <translation>service %1 installed; settings in %2\config, files in %2\data, Monitor in %2\tpg300-logd.log; start: sc start %1</translation>
    </message>
    <message>
        <source>service %1 retiré</source>
        <translation>service %1 removed</translation>
    </message>
    <message>
        <source>service %1 : nouvelle campagne demandée</source>
        <translation>service %1: new campaign asked for</translation>
    </message>
    <message>
        <source>service %1 : %2</source>
        <translation>service %1: %2</translation>
    </message>
    <message>
        <source>pas lancé par le gestionnaire de services : %1</source>
        <translation>not started by the service manager: %1</translation>
    </message>
</context>
<context>
    <name>TPG300</name>
    <message>
        <source>Mesures TPG300</source>
        <translation>TPG300 measurements</translation>
    </message>
    <message>
        <source>Connexion et config</source>
        <translation>Connection and config</translation>
    </message>
    <message>
        <source>Connexion et mesures sur le TPG300</source>
        <translation>Connection and measurements on the TPG300</translation>
    </message>
    <message>
        <source>Démarrage</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Date et heure courante</source>
        <translation>Current date and time</translation>
    </message>
    <message>
        <source>Nom du fichier
d'enregistrement</source>
        <translation>Name of the
recording file</translation>
    </message>
    <message>
        <source>Nombre de cycles de mesures</source>
        <translation>Number of measurement cycles</translation>
    </message>
    <message>
        <source>Heure de départ</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>Date de départ</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>Connexion RS232</source>
        <translation>RS232 connection</translation>
    </message>
    <message>
        <source>Paramètres mesure</source>
        <translation>Measurement settings</translation>
    </message>
    <message>
        <source>Configuration de tous les paramètres</source>
        <translation>Configuration of all parameters</translation>
    </message>
    <message>
        <source>Pression B2</source>
        <translation>Pressure B2</translation>
    </message>
    <message>
        <source>Pression B1</source>
        <translation>Pressure B1</translation>
    </message>
    <message>
        <source>Pression A2</source>
        <translation>Pressure A2</translation>
    </message>
    <message>
        <source>Pression A1</source>
        <translation>Pressure A1</translation>
    </message>
    <message>
        <source>Moniteur</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>alarme </source>
        <translation>alarm </translation>
    </message>
</context>
<context>
    <name>WebConfig</name>
    <message>
        <source>une table YAML est attendue</source>
        <translation>a YAML mapping is expected</translation>
    </message>
    <message>
        <source>rate_limit n'est pas pris en charge</source>
        <translation>rate_limit is not supported</translation>
    </message>
    <message>
        <source>clé inconnue « %1 »</source>
        <translation>unknown key "%1"</translation>
    </message>
    <message>
        <source>%1 : une valeur simple est attendue</source>
        <translation>%1: a plain value is expected</translation>
    </message>
    <message>
        <source>%1 : true ou false attendu</source>
        <translation>%1: true or false expected</translation>
    </message>
    <message>
        <source>%1 : une liste est attendue</source>
        <translation>%1: a list is expected</translation>
    </message>
    <message>
        <source>basic_auth_users : une table utilisateur: hachage est attendue</source>
        <translation>basic_auth_users: a mapping user: hash is expected</translation>
    </message>
    <message>
        <source>basic_auth_users : « %1 » : hachage bcrypt attendu ($2y$…)</source>
        <translation>basic_auth_users: "%1": bcrypt hash expected ($2y$…)</translation>
    </message>
    <message>
        <source>basic_auth_users : nom d'utilisateur vide ou avec « : »</source>
        <translation>basic_auth_users: user name empty or holding ":"</translation>
    </message>
    <message>
        <source>http_server_config : une table est attendue</source>
        <translation>http_server_config: a mapping is expected</translation>
    </message>
    <message>
        <source>http_server_config.headers : une table est attendue</source>
        <translation>http_server_config.headers: a mapping is expected</translation>
    </message>
    <message>
        <source>en-tête « %1 » non réglable</source>
        <translation>header "%1" cannot be set</translation>
    </message>
    <message>
        <source>en-tête %1 : caractère interdit</source>
        <translation>header %1: forbidden character</translation>
    </message>
    <message>
        <source>en-tête X-Frame-Options : deny ou sameorigin</source>
        <translation>header X-Frame-Options: deny or sameorigin</translation>
    </message>
    <message>
        <source>en-tête X-Content-Type-Options : nosniff</source>
        <translation>header X-Content-Type-Options: nosniff</translation>
    </message>
    <message>
        <source>%1 et %2 ensemble</source>
        <translation>%1 and %2 together</translation>
    </message>
    <message>
        <source>%1 introuvable : %2</source>
        <translation>%1 not found: %2</translation>
    </message>
    <message>
        <source>%1 illisible : %2</source>
        <translation>%1 unreadable: %2</translation>
    </message>
    <message>
        <source>%1 %2 non pris en charge (TLS12 au moins)</source>
        <translation>%1 %2 not supported (TLS12 at least)</translation>
    </message>
    <message>
        <source>%1 : TLS12 ou TLS13 attendu</source>
        <translation>%1: TLS12 or TLS13 expected</translation>
    </message>
    <message>
        <source>tls_server_config : une table est attendue</source>
        <translation>tls_server_config: a mapping is expected</translation>
    </message>
    <message>
        <source>tls_server_config : cert_file et key_file sont requis</source>
        <translation>tls_server_config: cert_file and key_file are required</translation>
    </message>
    <message>
        <source>certificat illisible (PEM attendu)</source>
        <translation>unreadable certificate (PEM expected)</translation>
    </message>
    <message>
        <source>clé privée illisible (PEM sans phrase de passe attendu)</source>
        <translation>unreadable private key (PEM without a passphrase expected)</translation>
    </message>
    <message>
        <source>client_ca_file illisible (PEM attendu)</source>
        <translation>unreadable client_ca_file (PEM expected)</translation>
    </message>
    <message>
        <source>client_auth_type %1 demande client_ca_file</source>
        <translation>client_auth_type %1 needs client_ca_file</translation>
    </message>
    <message>
        <source>client_auth_type inconnu « %1 »</source>
        <translation>unknown client_auth_type "%1"</translation>
    </message>
    <message>
        <source>client_allowed_sans demande RequireAnyClientCert ou RequireAndVerifyClientCert</source>
        <translation>client_allowed_sans needs RequireAnyClientCert or RequireAndVerifyClientCert</translation>
    </message>
    <message>
        <source>max_version inférieure à min_version</source>
        <translation>max_version below min_version</translation>
    </message>
    <message>
        <source>cipher_suites : « %1 » non pris en charge</source>
        <translation>cipher_suites: "%1" not supported</translation>
    </message>
    <message>
        <source>cipher_suites : « %1 » absent d'OpenSSL</source>
        <translation>cipher_suites: "%1" not in OpenSSL</translation>
    </message>
    <message>
        <source>curve_preferences : « %1 » non pris en charge</source>
        <translation>curve_preferences: "%1" not supported</translation>
    </message>
    <message>
        <source>Serveur HTTP : %1 : %2</source>
        <translation>HTTP server: %1: %2</translation>
    </message>
    <message>
        <source>fichier introuvable</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>fichier illisible</source>
        <translation>file unreadable</translation>
    </message>
    <message>
        <source>fichier trop grand</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>YAML invalide à la ligne %1 (%2)</source>
        <translation>invalid YAML at line %1 (%2)</translation>
    </message>
    <message>
        <source>forme inattendue (%1)</source>
        <translation>unexpected form (%1)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Utilisation : tpg300-logger [options]
Enregistreur de données pour un contrôleur de jauges de pression TPG 300 relié
par une liaison RS-232. Il lit ses réglages dans config/ et écrit ses fichiers
de données dans data/, deux dossiers du dossier courant qu'il ne crée pas
(mkdir -p config data) ; tpg300-logger-launcher le démarre dans un dossier à
vous et les crée. Alarmes : config/config_alarmes.ini ; point d'accès HTTP :
config/config_http.ini ; sans fenêtre, en service : tpg300-logd.

Options :
  -h, --help            Affiche cette aide et quitte.
  -v, --version         Affiche la version et quitte.
  --message TEXTE       Affiche TEXTE dans une fenêtre d'erreur et quitte avec
                        le code 1 (tpg300-logger-launcher s'en sert pour ses
                        erreurs).

Les options de Qt sont acceptées aussi, par exemple -platform xcb ou
-style fusion.
</source>
        <translation>Usage: tpg300-logger [options]
Data logger for a TPG 300 pressure gauge controller connected by an RS-232
line. It reads its settings in config/ and writes its data files into data/,
two folders of the current folder that it does not create
(mkdir -p config data); tpg300-logger-launcher starts it in a folder of yours
and creates them. Alarms: config/config_alarmes.ini; HTTP endpoint:
config/config_http.ini; without a window, as a service: tpg300-logd.

Options:
  -h, --help            Shows this help and exits.
  -v, --version         Shows the version and exits.
  --message TEXT        Shows TEXT in an error window and exits with code 1
                        (tpg300-logger-launcher uses it for its errors).

Qt's options are accepted too, for example -platform xcb or -style fusion.
</translation>
    </message>
    <message>
        <source>l'option --message attend un texte</source>
        <translation>the option --message needs a text</translation>
    </message>
    <message>
        <source>argument inattendu : %1</source>
        <translation>unexpected argument: %1</translation>
    </message>
    <message>
        <source>l'option %1 attend une valeur</source>
        <translation>the option %1 needs a value</translation>
    </message>
    <message>
        <source>option inconnue : %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>Essayez « tpg300-logger --help ».</source>
        <translation>Try "tpg300-logger --help".</translation>
    </message>
    <message>
        <source>Enregistreur TPG 300</source>
        <translation>TPG 300 logger</translation>
    </message>
</context>
</TS>